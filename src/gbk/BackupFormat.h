#pragma once

#include <cstdint>

// The record and attribute codes of Firebird's backup format (src/burp/burp.h, whose numbering
// later versions only extend) and the way a restore reads each attribute's value
// (src/burp/restore.epp). Only what the file check and the listing of its contents need.
namespace backup_format {

enum Record : std::uint8_t {
    kRecBurp = 0,
    kRecDatabase = 1,
    kRecGlobalField = 2,
    kRecRelation = 3,
    kRecField = 4,
    kRecIndex = 5,
    kRecData = 6,
    kRecBlob = 7,
    kRecRelationData = 8,
    kRecRelationEnd = 9,
    kRecEnd = 10,
    kRecView = 11,
    kRecSecurityClass = 12,
    kRecTrigger = 13,
    kRecPhysicalDb = 14,
    kRecFunction = 15,
    kRecFunctionArg = 16,
    kRecFunctionEnd = 17,
    kRecGenId = 18,
    kRecSystemType = 19,
    kRecFilter = 20,
    kRecTriggerMessage = 21,
    kRecUserPrivilege = 22,
    kRecArray = 23,
    kRecFieldDimensions = 24,
    kRecFiles = 25,
    kRecGenerator = 26,
    kRecProcedure = 27,
    kRecProcedurePrm = 28,
    kRecProcedureEnd = 29,
    kRecException = 30,
    kRecRelConstraint = 31,
    kRecRefConstraint = 32,
    kRecChkConstraint = 33,
    kRecCharset = 34,
    kRecCollation = 35,
    kRecSqlRoles = 36,
    kRecMapping = 37,
    kRecPackage = 38,
    kRecDbCreator = 39,
    kRecPublication = 40,
    kRecPubTable = 41,
    kRecTablespace = 42,
};

// Attributes of the header (rec_burp).
enum HeaderAttribute : std::uint8_t {
    kAttEnd = 0,
    kAttBackupFormat = 2,
    kAttBackupCompress = 4,
    kAttBackupTransportable = 5,
    kAttBackupVolume = 8,
    kAttBackupKeyname = 9,
    kAttBackupZip = 10,
    kAttBackupHash = 11,
    kAttBackupCrypt = 12,
};

// Attributes of a table's or view's definition (rec_relation) and of the record that opens its
// data (rec_relation_data).
enum RelationAttribute : std::uint8_t {
    kAttRelationName = 1,
    kAttRelationViewBlr = 2, // written for a view only
};

// Attributes of an index (rec_index). backup.epp writes the inactive flag with put_int32 from
// RDB$INDEX_INACTIVE, in formats 10 (Firebird 3) and 11 (Firebird 4) alike.
enum IndexAttribute : std::uint8_t {
    kAttIndexName = 1,
    kAttIndexInactive = 3,
};

// Attributes with a fixed place in data, blob and array records.
enum DataAttribute : std::uint8_t {
    kAttDataLength = 1,
    kAttDataData = 2,
    kAttBlobNumberSegments = 5,
    kAttBlobData = 7,
    kAttXdrLength = 17,
    kAttXdrArray = 18,
};

// How a restore reads an attribute's value.
enum class Value {
    Text, // a one-byte length, then that many bytes (numbers too); unknown codes as well
    Blob, // a number (as Text) giving a length, then that many bytes
    SourceBlob, // a number giving a length, then zero-terminated segments that fill it
    LongText, // a two-byte length, then that many bytes
    Flag, // one byte and no length: sql security as the first Firebird 4 builds wrote it
};

// The attribute set a record's attributes belong to. Records are named by their code, except
// the triggers kept inside a table's data, which older versions wrote with fewer attributes.
constexpr int kOldTriggerSet = 0x100;

Value valueOf(int attributeSet, std::uint8_t attribute);

// Versions 2.0 and 2.1 (formats 7 and 8) wrote exception messages longer than 255 bytes in a way
// a restore can only guess at, so an exception attribute this check does not know is beyond it.
constexpr bool exceptionAttributeKnown(std::uint8_t attribute)
{
    return attribute >= 1 && attribute <= 5;
}

} // namespace backup_format
