#pragma once

#include <QByteArray>

#include <cstdio>
#include <iostream>
#include <unistd.h>

// What the process writes to its standard output and standard error while this lives: the
// descriptors themselves are redirected, so the client library's and Qt's own writes count.
// At the end everything is passed on to where it was going.
class CapturedOutput {
public:
    CapturedOutput()
    {
        std::fflush(nullptr);
        for (int i = 0; i < 2; ++i) {
            m_saved[i] = ::dup(i + 1);
            m_file[i] = std::tmpfile();
            ::dup2(::fileno(m_file[i]), i + 1);
        }
    }
    ~CapturedOutput() { finish(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Both streams as they came; the capture ends here.
    QByteArray finish()
    {
        if (m_file[0] == nullptr)
            return m_text;
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        for (int i = 0; i < 2; ++i) {
            ::dup2(m_saved[i], i + 1);
            ::close(m_saved[i]);
            std::rewind(m_file[i]);
            QByteArray stream;
            char chunk[4096];
            for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, m_file[i])) > 0;)
                stream.append(chunk, qsizetype(n));
            std::fclose(m_file[i]);
            m_file[i] = nullptr;
            [[maybe_unused]] const ssize_t passedOn =
                ::write(i + 1, stream.constData(), std::size_t(stream.size()));
            m_text += stream;
        }
        return m_text;
    }

private:
    int m_saved[2] = {-1, -1};
    std::FILE* m_file[2] = {nullptr, nullptr};
    QByteArray m_text;
};
