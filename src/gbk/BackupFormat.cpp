#include "gbk/BackupFormat.h"

namespace backup_format {
namespace {

struct Special {
    int attributeSet;
    std::uint8_t attribute;
    Value value;
};

// Every attribute a restore reads other than as a one-byte-length text, by the function it reads
// it with: get_misc_blob, get_blr_blob and eat_blob (Blob), get_source_blob (SourceBlob),
// get_text2 (LongText), get_boolean of a deprecated code (Flag).
constexpr Special kSpecials[] = {
    // att_database_description, _description2, _sql_security_deprecated
    {kRecDatabase, 6, Value::Blob},
    {kRecDatabase, 10, Value::SourceBlob},
    {kRecDatabase, 17, Value::Flag},

    // att_field_query_header, _default_value, _description, _missing_value, _computed_blr,
    // _computed_source, _validation_blr, _validation_source, _description2,
    // _validation_source2, _computed_source2, _default_source, _missing_source
    {kRecGlobalField, 6, Value::SourceBlob},
    {kRecGlobalField, 15, Value::Blob},
    {kRecGlobalField, 16, Value::Blob},
    {kRecGlobalField, 17, Value::Blob},
    {kRecGlobalField, 18, Value::Blob},
    {kRecGlobalField, 19, Value::Blob},
    {kRecGlobalField, 20, Value::Blob},
    {kRecGlobalField, 21, Value::Blob},
    {kRecGlobalField, 35, Value::SourceBlob},
    {kRecGlobalField, 36, Value::SourceBlob},
    {kRecGlobalField, 37, Value::SourceBlob},
    {kRecGlobalField, 39, Value::SourceBlob},
    {kRecGlobalField, 40, Value::SourceBlob},

    // A table's own columns: query header, default value, description, description2, default
    // source.
    {kRecField, 6, Value::SourceBlob},
    {kRecField, 15, Value::Blob},
    {kRecField, 16, Value::Blob},
    {kRecField, 35, Value::SourceBlob},
    {kRecField, 39, Value::SourceBlob},

    // att_relation_view_blr, _description, _view_source, _ext_description, _description2,
    // _view_source2, _ext_description2, _sql_security_deprecated
    {kRecRelation, 2, Value::Blob},
    {kRecRelation, 3, Value::Blob},
    {kRecRelation, 9, Value::Blob},
    {kRecRelation, 11, Value::Blob},
    {kRecRelation, 13, Value::SourceBlob},
    {kRecRelation, 14, Value::SourceBlob},
    {kRecRelation, 15, Value::SourceBlob},
    {kRecRelation, 19, Value::Flag},

    // att_index_description, _description2, _expression_source, _expression_blr
    {kRecIndex, 6, Value::Blob},
    {kRecIndex, 9, Value::SourceBlob},
    {kRecIndex, 10, Value::SourceBlob},
    {kRecIndex, 11, Value::Blob},

    // att_class_acl, _description, _description2
    {kRecSecurityClass, 12, Value::Blob},
    {kRecSecurityClass, 13, Value::Blob},
    {kRecSecurityClass, 19, Value::SourceBlob},

    // att_trig_blr, _source, _description, _source2, _description2, _debug_info,
    // _sql_security_deprecated
    {kRecTrigger, 2, Value::Blob},
    {kRecTrigger, 3, Value::Blob},
    {kRecTrigger, 7, Value::Blob},
    {kRecTrigger, 10, Value::SourceBlob},
    {kRecTrigger, 11, Value::SourceBlob},
    {kRecTrigger, 14, Value::Blob},
    {kRecTrigger, 18, Value::Flag},
    {kOldTriggerSet, 2, Value::Blob},
    {kOldTriggerSet, 3, Value::Blob},
    {kOldTriggerSet, 10, Value::SourceBlob},

    // att_function_description, _description2, _blr, _source, _debug_info, _sql_security_deprecated
    {kRecFunction, 2, Value::Blob},
    {kRecFunction, 9, Value::SourceBlob},
    {kRecFunction, 13, Value::Blob},
    {kRecFunction, 14, Value::SourceBlob},
    {kRecFunction, 16, Value::Blob},
    {kRecFunction, 21, Value::Flag},

    // att_functionarg_default_value, _default_source, _description
    {kRecFunctionArg, 13, Value::Blob},
    {kRecFunctionArg, 14, Value::SourceBlob},
    {kRecFunctionArg, 20, Value::SourceBlob},

    // att_type_description, att_type_description2
    {kRecSystemType, 4, Value::Blob},
    {kRecSystemType, 13, Value::SourceBlob},

    // att_filter_description, att_filter_description2
    {kRecFilter, 7, Value::Blob},
    {kRecFilter, 12, Value::SourceBlob},

    // att_gen_description
    {kRecGenerator, 4, Value::SourceBlob},

    // att_procedure_description, _description2, _source, _source2, _blr, _debug_info,
    // _sql_security_deprecated
    {kRecProcedure, 4, Value::Blob},
    {kRecProcedure, 5, Value::SourceBlob},
    {kRecProcedure, 6, Value::Blob},
    {kRecProcedure, 7, Value::SourceBlob},
    {kRecProcedure, 8, Value::Blob},
    {kRecProcedure, 13, Value::Blob},
    {kRecProcedure, 18, Value::Flag},

    // att_procedureprm_description, _description2, _default_value, _default_source
    {kRecProcedurePrm, 5, Value::Blob},
    {kRecProcedurePrm, 6, Value::SourceBlob},
    {kRecProcedurePrm, 7, Value::Blob},
    {kRecProcedurePrm, 8, Value::SourceBlob},

    // att_exception_description, _description2, _msg2
    {kRecException, 3, Value::Blob},
    {kRecException, 4, Value::SourceBlob},
    {kRecException, 5, Value::LongText},

    // att_charset_description
    {kRecCharset, 7, Value::SourceBlob},

    // att_coll_description, att_coll_specific_attr
    {kRecCollation, 7, Value::SourceBlob},
    {kRecCollation, 10, Value::SourceBlob},

    // att_role_description
    {kRecSqlRoles, 3, Value::SourceBlob},

    // att_map_description
    {kRecMapping, 10, Value::SourceBlob},

    // att_package_header_source, _body_source, _description, _sql_security_deprecated
    {kRecPackage, 2, Value::SourceBlob},
    {kRecPackage, 3, Value::SourceBlob},
    {kRecPackage, 7, Value::SourceBlob},
    {kRecPackage, 8, Value::Flag},

    // att_ts_description
    {kRecTablespace, 3, Value::SourceBlob},
};

} // namespace

Value valueOf(int attributeSet, std::uint8_t attribute)
{
    for (const Special& special : kSpecials) {
        if (special.attributeSet == attributeSet && special.attribute == attribute)
            return special.value;
    }
    return Value::Text;
}

} // namespace backup_format
