#pragma once

// The login the window offers at start, and that a run without a window uses when the
// environment names none.
inline constexpr const char* kDefaultLogin = "SYSDBA";
