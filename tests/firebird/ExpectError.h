#pragma once

#include "firebird/Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

// The call must throw fb::Error with exactly this text.
inline void expectRefusal(const std::function<void()>& call, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "not refused, expected: " << message;
    } catch (const fb::Error& error) {
        EXPECT_EQ(error.what(), message);
    }
}

// The call must throw fb::Error whose text holds this part; the server's texts go on past it.
inline void expectError(const std::function<void()>& call, const std::string& part)
{
    try {
        call();
        ADD_FAILURE() << "succeeded, expected: " << part;
    } catch (const fb::Error& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr(part));
    }
}
