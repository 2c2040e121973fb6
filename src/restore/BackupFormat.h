#pragma once

#include <cstdint>

// The record and attribute codes of Firebird's backup format (src/burp/burp.h, whose numbering
// later versions only extend) and the way a restore reads each attribute's value
// (src/burp/restore.epp). Only what the file check needs.
namespace backup_format {

enum Record : std::uint8_t {
    recBurp = 0,
    recDatabase = 1,
    recGlobalField = 2,
    recRelation = 3,
    recField = 4,
    recIndex = 5,
    recData = 6,
    recBlob = 7,
    recRelationData = 8,
    recRelationEnd = 9,
    recEnd = 10,
    recView = 11,
    recSecurityClass = 12,
    recTrigger = 13,
    recPhysicalDb = 14,
    recFunction = 15,
    recFunctionArg = 16,
    recFunctionEnd = 17,
    recGenId = 18,
    recSystemType = 19,
    recFilter = 20,
    recTriggerMessage = 21,
    recUserPrivilege = 22,
    recArray = 23,
    recFieldDimensions = 24,
    recFiles = 25,
    recGenerator = 26,
    recProcedure = 27,
    recProcedurePrm = 28,
    recProcedureEnd = 29,
    recException = 30,
    recRelConstraint = 31,
    recRefConstraint = 32,
    recChkConstraint = 33,
    recCharset = 34,
    recCollation = 35,
    recSqlRoles = 36,
    recMapping = 37,
    recPackage = 38,
    recDbCreator = 39,
    recPublication = 40,
    recPubTable = 41,
    recTablespace = 42,
};

// Attributes of the header (rec_burp).
enum HeaderAttribute : std::uint8_t {
    attEnd = 0,
    attBackupFormat = 2,
    attBackupCompress = 4,
    attBackupTransportable = 5,
    attBackupVolume = 8,
    attBackupKeyname = 9,
    attBackupZip = 10,
    attBackupHash = 11,
    attBackupCrypt = 12,
};

// Attributes with a fixed place in data, blob and array records.
enum DataAttribute : std::uint8_t {
    attDataLength = 1,
    attDataData = 2,
    attBlobNumberSegments = 5,
    attBlobData = 7,
    attXdrLength = 17,
    attXdrArray = 18,
};

// How a restore reads an attribute's value.
enum class Value {
    Text,       // a one-byte length, then that many bytes (numbers too); unknown codes as well
    Blob,       // a number (as Text) giving a length, then that many bytes
    SourceBlob, // a number giving a length, then zero-terminated segments that fill it
    LongText,   // a two-byte length, then that many bytes
    Flag,       // one byte and no length: sql security as the first Firebird 4 builds wrote it
};

// The attribute set a record's attributes belong to. Records are named by their code, except
// the triggers kept inside a table's data, which older versions wrote with fewer attributes.
constexpr int oldTriggerSet = 0x100;

Value valueOf(int attributeSet, std::uint8_t attribute);

// Versions 2.0 and 2.1 (formats 7 and 8) wrote exception messages longer than 255 bytes in a way
// a restore can only guess at, so an exception attribute this check does not know is beyond it.
constexpr bool exceptionAttributeKnown(std::uint8_t attribute)
{
    return attribute >= 1 && attribute <= 5;
}

} // namespace backup_format
