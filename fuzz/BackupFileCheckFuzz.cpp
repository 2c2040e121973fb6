#include "FuzzCheck.h"

#include "gbk/BackupFileCheck.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

BackupFileVerdict check(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return checkBackup(buffer);
}

} // namespace

// Whatever a file holds, the check gives a verdict, with a reason unless the file is whole. A
// whole file stays whole whatever its padding holds, without it and with more blocks after it,
// and every copy that stops before its end record is cut: the check never takes a shorter file
// for a whole one, and never reads what follows the end record.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const BackupFileVerdict verdict = check(file);
    using Kind = BackupFileVerdict::Kind;
    fuzzRequire(
        (verdict.kind == Kind::Whole) == verdict.reason.empty(), "only a whole file has no reason");
    if (verdict.kind != Kind::Whole)
        return 0;

    const std::uint64_t end = verdict.recordsEnd;
    fuzzRequire(end >= 1 && end <= size, "the end record lies inside the file");
    fuzzRequire(
        file[qsizetype(end) - 1] == char(10), "the last byte of the records is the end record");

    QByteArray stale = file;
    for (qsizetype at = qsizetype(end); at < stale.size(); ++at)
        stale[at] = static_cast<char>(~stale[at]);
    const BackupFileVerdict restale = check(stale + QByteArray(512, '\x0a'));
    fuzzRequire(restale.kind == Kind::Whole && restale.recordsEnd == end,
        "other padding and more blocks leave the file whole, its records where they were");

    const BackupFileVerdict unpadded = check(file.left(qsizetype(end)));
    fuzzRequire(unpadded.kind == Kind::Whole && unpadded.recordsEnd == end,
        "a copy without the padding after its end record is whole");
    const std::uint64_t cuts[] = {end - 1, end / 2, std::uint64_t(data[size / 2]) * end / 256};
    for (const std::uint64_t cut : cuts) {
        const BackupFileVerdict shorter = check(file.left(qsizetype(cut)));
        fuzzRequire(shorter.kind == Kind::Cut, "a copy that stops before the end record is cut");
    }
    return 0;
}
