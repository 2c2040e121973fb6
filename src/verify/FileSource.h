#pragma once

#include "firebird/StreamingService.h"

class QFile;

// The bytes of a file open for reading, as a restore from "stdin" asks for them; a failed read
// throws Failure with the system's reason. The file must outlive the source.
fb::BackupSource fileSource(QFile& file);
