#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orbis
{

class TSqlConnection;

/// The rows of one host database table for a table view, read a page at a time as the view
/// scrolls: only the row keys (the objects' numbers) are held for the whole table, in the order of
/// the sort column, so a million rows open at once. SQLite reads a page row by row by key, in the
/// same process; a PostgreSQL server is asked for a page's rows in one statement. The first column is the
/// object's identifier. The table's name and columns come from outside and are always quoted.
class TAttributeTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int PageSize = 256;

    /// aColumns: the table's typed columns, in order. Raises ESqlError when it cannot be read.
    TAttributeTableModel(TSqlConnection& aDb, const std::string& aTable, const std::vector<std::string>& aColumns,
                         QObject* aParent = nullptr);

    int rowCount(const QModelIndex& aParent = {}) const override;
    int columnCount(const QModelIndex& aParent = {}) const override;
    QVariant data(const QModelIndex& anIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation anOrientation, int aRole = Qt::DisplayRole) const override;
    /// Orders the rows by a column (ties by object); column 0 is the object's identifier.
    void sort(int aColumn, Qt::SortOrder anOrder = Qt::AscendingOrder) override;

    /// The object of a row.
    std::int64_t ObjectOfRow(int aRow) const;
    /// The row of an object, or -1.
    int RowOfObject(std::int64_t anObject) const;
    /// Pages read from the database so far (tests check that scrolling reads only what it shows).
    int PagesRead() const { return FPagesRead; }

private:
    void LoadKeys(const std::string& anOrderBy);
    const std::vector<QVariant>& Row(int aRow) const;
    /// The statement that reads the rows of aKeys keys, one bound to each of ?1, ?2...
    std::string PageSql(std::size_t aKeys) const;

    TSqlConnection& FDb;
    std::string FTable;
    std::vector<std::string> FColumns;
    std::vector<std::int64_t> FKeys;
    mutable std::map<int, std::vector<std::vector<QVariant>>> FPages;
    mutable int FPagesRead = 0;
};

} // namespace orbis
