#!/usr/bin/env python3
"""The Kubernetes example parses as YAML, and every object in it is a batch/v1 CronJob, a v1
Secret, ConfigMap or PersistentVolumeClaim made only of the fields those kinds have, of their
types (a subset of the API's own schema: the fields such objects use); each CronJob keeps one
run at a time, gives up a late start and caps its retries; every volume, Secret, ConfigMap and
claim it names is in the example.

Usage: kubernetes_manifests.py <folder of .yaml files>"""
import pathlib
import sys

try:
    import yaml
except ImportError:
    print("SKIPPED: Python's yaml module is not installed (Debian package python3-yaml)")
    sys.exit(77)

STR, INT, BOOL = str, int, bool


def mapping_of(value_type):
    return ("map", value_type)


def list_of(schema):
    return ("list", schema)


LABELS = mapping_of(STR)
OBJECT_META = {"name": STR, "namespace": STR, "labels": LABELS, "annotations": LABELS}
QUANTITIES = mapping_of((STR, INT))
RESOURCES = {"requests": QUANTITIES, "limits": QUANTITIES}
KEY_REF = {"name": STR, "key": STR, "optional": BOOL}
ENV_VAR = {"name": STR, "value": STR,
           "valueFrom": {"secretKeyRef": KEY_REF, "configMapKeyRef": KEY_REF}}
ENV_FROM = {"prefix": STR, "secretRef": {"name": STR, "optional": BOOL},
            "configMapRef": {"name": STR, "optional": BOOL}}
VOLUME_MOUNT = {"name": STR, "mountPath": STR, "subPath": STR, "readOnly": BOOL}
CONTAINER_SECURITY = {"allowPrivilegeEscalation": BOOL, "readOnlyRootFilesystem": BOOL,
                      "runAsNonRoot": BOOL, "runAsUser": INT, "runAsGroup": INT,
                      "capabilities": {"drop": list_of(STR), "add": list_of(STR)}}
CONTAINER = {"name": STR, "image": STR, "imagePullPolicy": STR, "command": list_of(STR),
             "args": list_of(STR), "env": list_of(ENV_VAR), "envFrom": list_of(ENV_FROM),
             "volumeMounts": list_of(VOLUME_MOUNT), "resources": RESOURCES,
             "securityContext": CONTAINER_SECURITY, "workingDir": STR}
VOLUME = {"name": STR,
          "configMap": {"name": STR, "defaultMode": INT, "items": list_of({"key": STR, "path": STR})},
          "secret": {"secretName": STR, "defaultMode": INT, "items": list_of({"key": STR, "path": STR})},
          "persistentVolumeClaim": {"claimName": STR, "readOnly": BOOL},
          "emptyDir": {"medium": STR, "sizeLimit": STR}}
POD_SECURITY = {"runAsNonRoot": BOOL, "runAsUser": INT, "runAsGroup": INT, "fsGroup": INT,
                "supplementalGroups": list_of(INT)}
POD_SPEC = {"restartPolicy": STR, "containers": list_of(CONTAINER),
            "initContainers": list_of(CONTAINER), "volumes": list_of(VOLUME),
            "securityContext": POD_SECURITY, "serviceAccountName": STR, "nodeSelector": LABELS,
            "hostNetwork": BOOL}
JOB_SPEC = {"backoffLimit": INT, "activeDeadlineSeconds": INT, "ttlSecondsAfterFinished": INT,
            "completions": INT, "parallelism": INT,
            "template": {"metadata": OBJECT_META, "spec": POD_SPEC}}
CRONJOB_SPEC = {"schedule": STR, "timeZone": STR, "startingDeadlineSeconds": INT,
                "concurrencyPolicy": STR, "suspend": BOOL, "successfulJobsHistoryLimit": INT,
                "failedJobsHistoryLimit": INT,
                "jobTemplate": {"metadata": OBJECT_META, "spec": JOB_SPEC}}
PVC_SPEC = {"accessModes": list_of(STR), "storageClassName": STR, "resources": RESOURCES,
            "volumeMode": STR}

KINDS = {
    ("batch/v1", "CronJob"): {"spec": CRONJOB_SPEC},
    ("v1", "Secret"): {"type": STR, "data": mapping_of(STR), "stringData": mapping_of(STR),
                       "immutable": BOOL},
    ("v1", "ConfigMap"): {"data": mapping_of(STR), "immutable": BOOL},
    ("v1", "PersistentVolumeClaim"): {"spec": PVC_SPEC},
}
COMMON = {"apiVersion": STR, "kind": STR, "metadata": OBJECT_META}


def walk(value, schema, where, faults):
    """Appends to faults each field of value that schema lacks or types otherwise."""
    if isinstance(schema, dict):
        if not isinstance(value, dict):
            faults.append(f"{where}: an object is expected, not {value!r}")
            return
        for key, item in value.items():
            if key not in schema:
                faults.append(f"{where}.{key}: no such field")
            else:
                walk(item, schema[key], f"{where}.{key}", faults)
    elif isinstance(schema, tuple) and schema and schema[0] in ("map", "list"):
        kind, inner = schema
        if kind == "map":
            if not isinstance(value, dict):
                faults.append(f"{where}: a map is expected")
                return
            for key, item in value.items():
                walk(item, inner, f"{where}[{key}]", faults)
        else:
            if not isinstance(value, list):
                faults.append(f"{where}: a list is expected")
                return
            for index, item in enumerate(value):
                walk(item, inner, f"{where}[{index}]", faults)
    else:
        types = schema if isinstance(schema, tuple) else (schema,)
        # YAML's true is a bool, and a bool is an int to Python: it must not pass for one.
        if not isinstance(value, types) or (isinstance(value, bool) and BOOL not in types):
            faults.append(f"{where}: {value!r} is not of type {'/'.join(t.__name__ for t in types)}")


def check_cronjob(name, spec, names, faults):
    if spec.get("concurrencyPolicy") != "Forbid":
        faults.append(f"{name}: concurrencyPolicy is not Forbid")
    for field, holder in (("startingDeadlineSeconds", spec),
                          ("backoffLimit", spec.get("jobTemplate", {}).get("spec", {}))):
        if not isinstance(holder.get(field), int):
            faults.append(f"{name}: no {field}")
    if len(str(spec.get("schedule", "")).split()) != 5:
        faults.append(f"{name}: the schedule is no five-field cron line")
    pod = spec.get("jobTemplate", {}).get("spec", {}).get("template", {}).get("spec", {})
    if pod.get("restartPolicy") not in ("Never", "OnFailure"):
        faults.append(f"{name}: a Job's pod needs restartPolicy Never or OnFailure")
    volumes = {volume.get("name"): volume for volume in pod.get("volumes", [])}
    for volume in volumes.values():
        for field, kind, key in (("configMap", "ConfigMap", "name"),
                                 ("persistentVolumeClaim", "PersistentVolumeClaim", "claimName")):
            if field in volume and volume[field].get(key) not in names[kind]:
                faults.append(f"{name}: volume {volume['name']} names no {kind} of the example")
    containers = pod.get("containers", [])
    if not containers:
        faults.append(f"{name}: no container")
    for container in containers:
        for required in ("name", "image"):
            if required not in container:
                faults.append(f"{name}: a container without {required}")
        for mount in container.get("volumeMounts", []):
            if mount.get("name") not in volumes:
                faults.append(f"{name}: {mount.get('mountPath')} mounts no volume of the pod")
        for source in container.get("envFrom", []):
            if "secretRef" in source and source["secretRef"].get("name") not in names["Secret"]:
                faults.append(f"{name}: envFrom names no Secret of the example")
        if "/backups" not in [mount.get("mountPath") for mount in container.get("volumeMounts", [])]:
            faults.append(f"{name}: /backups is not mounted")


def main(folder):
    documents = []
    for path in sorted(pathlib.Path(folder).glob("*.yaml")):
        with open(path, encoding="utf-8") as stream:
            try:
                documents += [(path.name, document) for document in yaml.safe_load_all(stream)
                              if document is not None]
            except yaml.YAMLError as error:
                print(f"FAILED: {path.name} is no YAML: {error}")
                return 1
    faults = []
    names = {kind: set() for _, kind in KINDS}
    for file, document in documents:
        key = (document.get("apiVersion"), document.get("kind"))
        if key not in KINDS:
            faults.append(f"{file}: {key[0]} {key[1]} is none of the kinds of the example")
            continue
        name = document.get("metadata", {}).get("name")
        if not name:
            faults.append(f"{file}: a {key[1]} without a name")
        names[key[1]].add(name)
        walk(document, {**COMMON, **KINDS[key]}, f"{file}:{key[1]}/{name}", faults)
    cronjobs = [(f"{file}:{document['metadata']['name']}", document.get("spec", {}))
                for file, document in documents if document.get("kind") == "CronJob"]
    for name, spec in cronjobs:
        check_cronjob(name, spec, names, faults)
    drills = [name for name, spec in cronjobs
              if "--latest" in spec.get("jobTemplate", {}).get("spec", {}).get("template", {})
              .get("spec", {}).get("containers", [{}])[0].get("args", [])]
    if not drills:
        faults.append("no CronJob runs the drill (--verify --latest)")
    if not names["Secret"]:
        faults.append("no Secret holds the credentials")
    for fault in faults:
        print(f"FAILED: {fault}")
    print(f"{len(documents)} objects: {len(cronjobs)} CronJobs ({len(drills)} drills), "
          f"{len(names['Secret'])} Secrets, {len(names['ConfigMap'])} ConfigMaps, "
          f"{len(names['PersistentVolumeClaim'])} claims")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
