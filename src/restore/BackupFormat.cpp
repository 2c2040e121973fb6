#include "restore/BackupFormat.h"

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
constexpr Special specials[] = {
    // att_database_description, _description2, _sql_security_deprecated
    {recDatabase, 6, Value::Blob},
    {recDatabase, 10, Value::SourceBlob},
    {recDatabase, 17, Value::Flag},

    // att_field_query_header, _default_value, _description, _missing_value, _computed_blr,
    // _computed_source, _validation_blr, _validation_source, _description2,
    // _validation_source2, _computed_source2, _default_source, _missing_source
    {recGlobalField, 6, Value::SourceBlob},
    {recGlobalField, 15, Value::Blob},
    {recGlobalField, 16, Value::Blob},
    {recGlobalField, 17, Value::Blob},
    {recGlobalField, 18, Value::Blob},
    {recGlobalField, 19, Value::Blob},
    {recGlobalField, 20, Value::Blob},
    {recGlobalField, 21, Value::Blob},
    {recGlobalField, 35, Value::SourceBlob},
    {recGlobalField, 36, Value::SourceBlob},
    {recGlobalField, 37, Value::SourceBlob},
    {recGlobalField, 39, Value::SourceBlob},
    {recGlobalField, 40, Value::SourceBlob},

    // A table's own columns: query header, default value, description, description2, default source.
    {recField, 6, Value::SourceBlob},
    {recField, 15, Value::Blob},
    {recField, 16, Value::Blob},
    {recField, 35, Value::SourceBlob},
    {recField, 39, Value::SourceBlob},

    // att_relation_view_blr, _description, _view_source, _ext_description, _description2,
    // _view_source2, _ext_description2, _sql_security_deprecated
    {recRelation, 2, Value::Blob},
    {recRelation, 3, Value::Blob},
    {recRelation, 9, Value::Blob},
    {recRelation, 11, Value::Blob},
    {recRelation, 13, Value::SourceBlob},
    {recRelation, 14, Value::SourceBlob},
    {recRelation, 15, Value::SourceBlob},
    {recRelation, 19, Value::Flag},

    // att_index_description, _description2, _expression_source, _expression_blr
    {recIndex, 6, Value::Blob},
    {recIndex, 9, Value::SourceBlob},
    {recIndex, 10, Value::SourceBlob},
    {recIndex, 11, Value::Blob},

    // att_class_acl, _description, _description2
    {recSecurityClass, 12, Value::Blob},
    {recSecurityClass, 13, Value::Blob},
    {recSecurityClass, 19, Value::SourceBlob},

    // att_trig_blr, _source, _description, _source2, _description2, _debug_info,
    // _sql_security_deprecated
    {recTrigger, 2, Value::Blob},
    {recTrigger, 3, Value::Blob},
    {recTrigger, 7, Value::Blob},
    {recTrigger, 10, Value::SourceBlob},
    {recTrigger, 11, Value::SourceBlob},
    {recTrigger, 14, Value::Blob},
    {recTrigger, 18, Value::Flag},
    {oldTriggerSet, 2, Value::Blob},
    {oldTriggerSet, 3, Value::Blob},
    {oldTriggerSet, 10, Value::SourceBlob},

    // att_function_description, _description2, _blr, _source, _debug_info, _sql_security_deprecated
    {recFunction, 2, Value::Blob},
    {recFunction, 9, Value::SourceBlob},
    {recFunction, 13, Value::Blob},
    {recFunction, 14, Value::SourceBlob},
    {recFunction, 16, Value::Blob},
    {recFunction, 21, Value::Flag},

    // att_functionarg_default_value, _default_source, _description
    {recFunctionArg, 13, Value::Blob},
    {recFunctionArg, 14, Value::SourceBlob},
    {recFunctionArg, 20, Value::SourceBlob},

    // att_type_description, att_type_description2
    {recSystemType, 4, Value::Blob},
    {recSystemType, 13, Value::SourceBlob},

    // att_filter_description, att_filter_description2
    {recFilter, 7, Value::Blob},
    {recFilter, 12, Value::SourceBlob},

    // att_gen_description
    {recGenerator, 4, Value::SourceBlob},

    // att_procedure_description, _description2, _source, _source2, _blr, _debug_info,
    // _sql_security_deprecated
    {recProcedure, 4, Value::Blob},
    {recProcedure, 5, Value::SourceBlob},
    {recProcedure, 6, Value::Blob},
    {recProcedure, 7, Value::SourceBlob},
    {recProcedure, 8, Value::Blob},
    {recProcedure, 13, Value::Blob},
    {recProcedure, 18, Value::Flag},

    // att_procedureprm_description, _description2, _default_value, _default_source
    {recProcedurePrm, 5, Value::Blob},
    {recProcedurePrm, 6, Value::SourceBlob},
    {recProcedurePrm, 7, Value::Blob},
    {recProcedurePrm, 8, Value::SourceBlob},

    // att_exception_description, _description2, _msg2
    {recException, 3, Value::Blob},
    {recException, 4, Value::SourceBlob},
    {recException, 5, Value::LongText},

    // att_charset_description
    {recCharset, 7, Value::SourceBlob},

    // att_coll_description, att_coll_specific_attr
    {recCollation, 7, Value::SourceBlob},
    {recCollation, 10, Value::SourceBlob},

    // att_role_description
    {recSqlRoles, 3, Value::SourceBlob},

    // att_map_description
    {recMapping, 10, Value::SourceBlob},

    // att_package_header_source, _body_source, _description, _sql_security_deprecated
    {recPackage, 2, Value::SourceBlob},
    {recPackage, 3, Value::SourceBlob},
    {recPackage, 7, Value::SourceBlob},
    {recPackage, 8, Value::Flag},

    // att_ts_description
    {recTablespace, 3, Value::SourceBlob},
};

} // namespace

Value valueOf(int attributeSet, std::uint8_t attribute)
{
    for (const Special& special : specials) {
        if (special.attributeSet == attributeSet && special.attribute == attribute)
            return special.value;
    }
    return Value::Text;
}

} // namespace backup_format
