#include "host/gui/AttributeTableModel.h"

#include "host/storage/LocalId.h"
#include "host/storage/MapRecords.h"
#include "host/storage/SqliteDatabase.h"

#include <sqlite3.h>

namespace orbis
{

namespace
{

// Pages kept in memory; the ones farthest from the page asked for go first.
constexpr std::size_t CachedPages = 64;

} // namespace

TAttributeTableModel::TAttributeTableModel(TSqliteDatabase& aDb, const std::string& aTable,
                                           const std::vector<std::string>& aColumns, QObject* aParent)
    : QAbstractTableModel(aParent), FDb(aDb), FTable(aTable), FColumns(aColumns)
{
    LoadKeys(QuoteIdentifier(DbLinkColumn));
}

void TAttributeTableModel::LoadKeys(const std::string& anOrderBy)
{
    FKeys.clear();
    FPages.clear();
    TSqliteStatement keys(FDb.Handle(), "SELECT " + QuoteIdentifier(DbLinkColumn) + " FROM " + QuoteIdentifier(FTable) +
                                            " ORDER BY " + anOrderBy);
    while (keys.Step())
        FKeys.push_back(keys.Int64(0));
}

int TAttributeTableModel::rowCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : static_cast<int>(FKeys.size());
}

int TAttributeTableModel::columnCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : static_cast<int>(FColumns.size()) + 1;
}

QVariant TAttributeTableModel::headerData(int aSection, Qt::Orientation anOrientation, int aRole) const
{
    if (aRole != Qt::DisplayRole)
        return {};
    if (anOrientation == Qt::Vertical)
        return aSection + 1;
    if (aSection == 0)
        return QString::fromUtf8("Объект");
    if (aSection > 0 && static_cast<std::size_t>(aSection) <= FColumns.size())
        return QString::fromStdString(FColumns[static_cast<std::size_t>(aSection) - 1]);
    return {};
}

const std::vector<QVariant>& TAttributeTableModel::Row(int aRow) const
{
    const int page = aRow / PageSize;
    auto found = FPages.find(page);
    if (found == FPages.end())
    {
        if (FPages.size() >= CachedPages)
        {
            // Drop the page farthest away: scrolling back and forth near here stays cheap.
            auto farthest = FPages.begin();
            for (auto it = FPages.begin(); it != FPages.end(); ++it)
                if (std::abs(it->first - page) > std::abs(farthest->first - page))
                    farthest = it;
            FPages.erase(farthest);
        }
        std::string sql = "SELECT ";
        for (const std::string& column : FColumns)
            sql += QuoteIdentifier(column) + ", ";
        sql += QuoteIdentifier(DbLinkColumn) + " FROM " + QuoteIdentifier(FTable) + " WHERE " +
               QuoteIdentifier(DbLinkColumn) + " = ?1";
        TSqliteStatement& read = FDb.Prepare(sql);
        std::vector<std::vector<QVariant>> rows;
        const std::size_t first = static_cast<std::size_t>(page) * PageSize;
        const std::size_t last = std::min(FKeys.size(), first + PageSize);
        rows.reserve(last - first);
        for (std::size_t i = first; i < last; ++i)
        {
            std::vector<QVariant> row(FColumns.size() + 1);
            row[0] = QString::fromStdString(FormatLocalId(FKeys[i]));
            read.Reset().BindInt64(1, FKeys[i]);
            if (read.Step())
                for (std::size_t c = 0; c < FColumns.size(); ++c)
                {
                    const int column = static_cast<int>(c);
                    switch (read.ColumnType(column))
                    {
                    case SQLITE_INTEGER:
                        row[c + 1] = static_cast<qlonglong>(read.Int64(column));
                        break;
                    case SQLITE_FLOAT:
                        row[c + 1] = read.Double(column);
                        break;
                    case SQLITE_TEXT:
                        row[c + 1] = QString::fromStdString(read.Text(column));
                        break;
                    case SQLITE_BLOB:
                        row[c + 1] = QString::fromUtf8("<двоичные данные, %1 байт>").arg(read.Blob(column).size());
                        break;
                    default:
                        break;
                    }
                }
            rows.push_back(std::move(row));
        }
        read.Reset();
        ++FPagesRead;
        found = FPages.emplace(page, std::move(rows)).first;
    }
    return found->second[static_cast<std::size_t>(aRow % PageSize)];
}

QVariant TAttributeTableModel::data(const QModelIndex& anIndex, int aRole) const
{
    if (!anIndex.isValid() || anIndex.row() >= static_cast<int>(FKeys.size()))
        return {};
    if (aRole == Qt::TextAlignmentRole)
    {
        const QVariant value = Row(anIndex.row())[static_cast<std::size_t>(anIndex.column())];
        const bool number = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
        return QVariant::fromValue(Qt::Alignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter));
    }
    if (aRole != Qt::DisplayRole)
        return {};
    return Row(anIndex.row())[static_cast<std::size_t>(anIndex.column())];
}

void TAttributeTableModel::sort(int aColumn, Qt::SortOrder anOrder)
{
    if (aColumn < 0 || aColumn > static_cast<int>(FColumns.size()))
        return;
    const std::string direction = anOrder == Qt::AscendingOrder ? " ASC" : " DESC";
    const std::string column =
        aColumn == 0 ? QuoteIdentifier(DbLinkColumn) : QuoteIdentifier(FColumns[static_cast<std::size_t>(aColumn) - 1]);
    beginResetModel();
    LoadKeys(column + direction + ", " + QuoteIdentifier(DbLinkColumn) + direction);
    endResetModel();
}

std::int64_t TAttributeTableModel::ObjectOfRow(int aRow) const
{
    return aRow >= 0 && static_cast<std::size_t>(aRow) < FKeys.size() ? FKeys[static_cast<std::size_t>(aRow)] : 0;
}

int TAttributeTableModel::RowOfObject(std::int64_t anObject) const
{
    for (std::size_t i = 0; i < FKeys.size(); ++i)
        if (FKeys[i] == anObject)
            return static_cast<int>(i);
    return -1;
}

} // namespace orbis
