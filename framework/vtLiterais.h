#pragma once
// Internal to the framework: the forms that write values into the statement text
// instead of binding them. Statements of the system bind parameters; the batch insert
// reaches these forms as TvtSQLBase's friend, and the tests that check statement texts
// reach them through the classes below. Program code does not include this header.

#include "DTO.CampoValor.h"
#include "vtFuncoesSQL.h"
#include "vtRTTI.h"
#include "vtSQL.h"

#include <memory>

namespace vt {

class TvtFuncoesSQLLiterais : public TvtFuncoesSQL {
public:
    using TvtFuncoesSQL::Citado;
    using TvtFuncoesSQL::RemoveInvalidosSql;
};

// A criterion written with its value as a literal.
class TCampoValorLiterais {
public:
    static QString GetWhere(const TCampoValor& cv, bool IsPG, const PropInfo& prop, bool AliasTable)
    {
        return cv.GetWhere(IsPG, prop, AliasTable);
    }
    static QString GetSetValues(const TCampoValor& cv, bool IsPG, const PropInfo& prop, bool AliasTable)
    {
        return cv.GetSetValues(IsPG, prop, AliasTable);
    }
};

// A mapper with its literal forms beside the parameter forms.
class TvtRTTILiterais final : public TvtRTTIBase {
public:
    using TvtRTTIBase::TvtRTTIBase;
    template <typename T>
    static std::unique_ptr<TvtRTTILiterais> New(bool pg)
    {
        return std::make_unique<TvtRTTILiterais>(T::StaticClassInfo(), pg);
    }

    using TvtRTTIBase::AddWhere;
    using TvtRTTIBase::FieldsUpdate;
    using TvtRTTIBase::GetStrField;
    using TvtRTTIBase::GetStrFieldInsert;
    using TvtRTTIBase::ValuesInsert;
    using TvtRTTIBase::WhereChave;
    using TvtRTTIBase::WhereUpdate;
};

// A statement builder with its literal forms beside the parameter forms.
class TvtSQLLiterais final : public TvtSQLBase {
public:
    using TvtSQLBase::TvtSQLBase;
    template <typename T>
    static std::unique_ptr<TvtSQLLiterais> New(bool Pg)
    {
        return std::make_unique<TvtSQLLiterais>(T::StaticClassInfo(), Pg);
    }

    using TvtSQLBase::Delete;
    using TvtSQLBase::InsertItem;
    using TvtSQLBase::InsertList;
    using TvtSQLBase::MontaTable;
    using TvtSQLBase::MontaVerificaExiste;
    using TvtSQLBase::SelectItem;
    using TvtSQLBase::Update;
};

} // namespace vt
