#pragma once

#include "ServerFixture.h"

#include "firebird/ServiceManager.h"

#include <cstddef>
#include <string>
#include <vector>

// A database on the test server whose backup, about 3 MB, takes many reads of a stream, and the
// two ends of the streams in this process: a backup's bytes gathered in memory, a restore fed
// from bytes in memory.
class StreamFixture : public ServerFixture {
protected:
    void SetUp() override;

    // Attached over TCP to the test server.
    void attach(fb::ServiceManager& service) const;
    // The streamed backup of database, every chunk's bytes in order; chunks counts the reads that
    // brought any.
    std::string streamedBackup(const std::string& database, int* chunks = nullptr) const;
    // Starts request on service and reads its output to the end, feeding it bytes as the server
    // asks for them. Every line but the empty one that ends the output.
    static std::vector<std::string> feedRestore(
        fb::StreamingService& service, const std::string& request, const std::string& bytes);
    // The count and sum of the big table's ids.
    std::string fillerOf(const std::string& database) const;

    std::string source;
};
