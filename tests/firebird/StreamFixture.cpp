/*
 * Puts a database of 20000 rows on the test server and moves its backups and restores through
 * strings in this process. ServerFixture::SetUp runs before the path and the database are made.
 * streamedBackup opens and closes its own service, while feedRestore works on one the caller has
 * attached.
 */
#include "StreamFixture.h"

#include "firebird/ParameterBlocks.h"

#include <algorithm>
#include <cstring>

void StreamFixture::SetUp()
{
    ServerFixture::SetUp();
    source = path("source.fdb");
    createDatabase(source,
        "CREATE TABLE FILLER (ID INTEGER, NOTE VARCHAR(120));\n"
        "COMMIT;\n"
        "SET TERM ^;\n"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
        "  WHILE (I < 20000) DO BEGIN\n"
        "    INSERT INTO FILLER VALUES (:I, 'a row long enough to make the backup span many reads "
        "' || :I);\n"
        "    I = I + 1; END\n"
        "END^\n"
        "SET TERM ;^\n");
}

void StreamFixture::attach(fb::ServiceManager& service) const
{
    service.setServerName(serverName);
    service.setParams(credentials());
    service.attach();
}

std::string StreamFixture::streamedBackup(const std::string& database, int* chunks) const
{
    fb::ServiceManager service("gds32.dll");
    attach(service);
    service.start(fb::blocks::streamedBackupRequest(database));
    std::string bytes;
    int reads = 0;
    fb::readBackupStream(service, [&](std::string_view chunk) {
        bytes += chunk;
        reads += chunk.empty() ? 0 : 1;
    });
    service.detach();
    if (chunks != nullptr)
        *chunks = reads;
    return bytes;
}

std::vector<std::string> StreamFixture::feedRestore(
    fb::StreamingService& service, const std::string& request, const std::string& bytes)
{
    // Captured by reference, so each ask goes on where the last one stopped.
    std::size_t sent = 0;
    const fb::BackupSource fromMemory = [&](char* buffer, std::size_t capacity) {
        // With 10 bytes and a capacity of 4 the calls give 4, 4, 2, then 0 for every later ask.
        const std::size_t count = std::min(capacity, bytes.size() - sent);
        std::memcpy(buffer, bytes.data() + sent, count);
        sent += count;
        return count;
    };
    service.start(request);
    std::vector<std::string> lines;
    // eof is tested after each read and before the push, so empty lines in mid-output are kept.
    for (std::string line = service.nextLineFeeding(fromMemory); !service.eof();
         line = service.nextLineFeeding(fromMemory))
        lines.push_back(line);
    return lines;
}

std::string StreamFixture::fillerOf(const std::string& database) const
{
    // For the ids 0 to 19999 these are 20000 and 199990000.
    return query(database, "SELECT COUNT(*), SUM(ID) FROM FILLER;");
}
