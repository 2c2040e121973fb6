# shellcheck shell=bash
# Fresh Debian roots made with debootstrap from the mirror this machine's apt already uses: for
# scripts/test-in-debian, scripts/image and the deployment tests. Sourced after common.sh, never
# run.

# The suite name of Debian release 12 or 13.
debian_suite_of() {
    case "$1" in
        12) echo bookworm ;;
        13) echo trixie ;;
        *) die "no Debian release $1 here: 12 or 13" ;;
    esac
}

# The URI that serves suite <suite> in this machine's apt sources, one-line or deb822 style.
apt_uri_for() {
    local wanted=$1 file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk -v suite="$wanted" '$1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                if ($(i + 1) == suite) { print $i; exit }
            }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk -v suite="$wanted" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && enabled !~ /^no$/) {
                    split(uris, u, " "); print u[1]
                }
                types = suites = uris = enabled = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
            /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
            /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
            /^Enabled:/ { sub(/^Enabled:[ \t]*/, ""); enabled = $0 }
            END { flush() }' "$file"
    done
}

# Sets debian_mirror and debian_security_mirror (empty when apt lists none) from this machine's
# sources, or debian_mirror from DBBACKUP_DEBIAN_MIRROR.
find_debian_mirrors() {
    [ -n "$(debian_release)" ] || die "this machine is no Debian: there is no Debian mirror in its apt sources"
    local own_suite
    own_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
    debian_mirror=${DBBACKUP_DEBIAN_MIRROR:-$(apt_uri_for "$own_suite" | head -n 1)}
    [ -n "$debian_mirror" ] || die "no source for $own_suite in /etc/apt/sources.list{,.d}; name a mirror in DBBACKUP_DEBIAN_MIRROR"
    debian_security_mirror=$(apt_uri_for "$own_suite-security" | head -n 1)
}

# make_debian_root <root> <suite>: a minimal root of that suite in <root> (unless one is there
# already), whose apt lists what a fresh installation lists: the release, its updates and
# security. Needs find_debian_mirrors first, and root.
make_debian_root() {
    local root=$1 suite=$2
    install_missing debootstrap
    [ -f "/usr/share/debootstrap/scripts/$suite" ] || die "this debootstrap does not know $suite"
    if [ ! -x "$root/bin/bash" ]; then
        note "debootstrap $suite from $debian_mirror into $root"
        debootstrap --variant=minbase "$suite" "$root" "$debian_mirror" >"$root.debootstrap.log" 2>&1 || {
            cat "$root.debootstrap.log" >&2
            rm -f "$root.debootstrap.log"
            die "debootstrap failed"
        }
        rm -f "$root.debootstrap.log"
    fi
    {
        printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$debian_mirror" "$suite" "$suite"
        if [ -n "$debian_security_mirror" ]; then
            printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
                "$debian_security_mirror" "$suite"
        fi
    } >"$root/etc/apt/sources.list.d/debian.sources"
    rm -f "$root/etc/apt/sources.list"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # Nothing installed in the root starts a service: a server in it would listen on this
    # machine's network while the packages are installed.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 0755 "$root/usr/sbin/policy-rc.d"
}

# Runs a command in the root <root> with a clean environment: in_debian_root <root> <command>...
in_debian_root() {
    local root=$1
    shift
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# podman's configuration for a machine without a full cgroup tree or a systemd (a CI sandbox, a
# chroot): runc, cgroups by file, no ulimit or pids limit it may not set. write_podman_conf <file>
write_podman_conf() {
    cat >"$1" <<'CONF'
[containers]
default_ulimits = []
pids_limit = 0

[engine]
runtime = "runc"
cgroup_manager = "cgroupfs"
events_logger = "file"
CONF
}
