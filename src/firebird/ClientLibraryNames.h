#pragma once

namespace fb {

// The two client library names the components are configured with, as on the system the tool
// was designed for: the name the client had under InterBase, which the backup service, the
// verify's service and every database connection are given, and Firebird's own, which the
// restore service is given. clientLibraryFile() maps both to this system's Firebird client.
inline constexpr char kInterBaseClientName[] = "gds32.dll";
inline constexpr char kFirebirdClientName[] = "fbclient.dll";

} // namespace fb
