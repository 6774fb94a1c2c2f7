#pragma once
// Reads the first worksheet of a workbook row by row, the first row being the
// header: an .xlsx, or an .xls of the older versions (through FreeXL). Cells are
// found by header text, trimmed and upper-cased.

#include "vtDateTime.h"
#include "vtVariant.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace vt {

// One cell's value: Empty for a cell without one, Null for an error cell, else a
// number (Double), a text, a truth value or a date (DateTime). An .xls gives a
// truth value as the number 0 or 1.
class TvtExcelField {
public:
    explicit TvtExcelField(const Variant& AValue) : FValue(AValue) {}

    const Variant& Value() const { return FValue; }
    bool IsNull() const { return FValue.isNullOrEmpty(); }
    // Numbers and dates in the regional settings; empty when IsNull.
    QString AsString() const;
    // AsString read as a number; 0 when it is not one.
    int32_t AsInteger() const;
    double AsFloat() const;
    // True for "true", "yes" and "1" in any letter case.
    bool AsBoolean() const;
    // The date of a date cell; 0 for any other cell, a date written as text included.
    TDateTime AsDateTime() const;

private:
    Variant FValue;
};

class TvtExcelReader {
public:
    // Opens the workbook and reads its first worksheet; raises EFOpenError when the
    // file cannot be opened, and Exception, naming the file and what is wrong, when
    // it is neither format or a damaged one.
    explicit TvtExcelReader(const QString& AFileName);
    ~TvtExcelReader();
    TvtExcelReader(const TvtExcelReader&) = delete;
    TvtExcelReader& operator=(const TvtExcelReader&) = delete;

    void LoadHeader();
    // Data rows start at the worksheet's row 2.
    void First() { FCurrentRow = 2; }
    void Next() { ++FCurrentRow; }
    bool Eof() const { return FCurrentRow > FRowCount; }

    bool FieldExists(const QString& AName) const;
    // The cell of the current row under that header (the first, when headers repeat);
    // null when no header has that name. The reader owns the field until the next
    // call or its own end.
    TvtExcelField* FieldByName(const QString& AName);

private:
    Variant Celula(int ARow, int ACol) const;

    QHash<int64_t, Variant> FCelulas;  // by row and column, 1-based
    int FRowCount = 0;
    int FColCount = 0;
    int FCurrentRow = 2;
    QStringList FHeader;
    std::unique_ptr<TvtExcelField> FLastField;
};

} // namespace vt
