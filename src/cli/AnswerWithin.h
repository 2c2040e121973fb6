#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

// Runs `work` in a child process made by fork() and gives back the bytes it returned (empty when
// it ended without returning), or nullopt when it had not answered within `timeoutMs`: the child
// is killed then. For calls that take no time limit of their own.
//
// The child has this process's memory as it was, but none of its other threads, so `work` must
// not wait on one of them. It ends with _exit(): no destructor and no exit handler of this
// process runs twice. SIGTERM, SIGINT and SIGHUP have their default actions in it, so that a
// Ctrl+C for the whole terminal ends it rather than reaching this process's handlers.
// Throws Failure with the system's reason when no child can be made.
std::optional<QByteArray> answerWithin(int timeoutMs, const std::function<QByteArray()>& work);
