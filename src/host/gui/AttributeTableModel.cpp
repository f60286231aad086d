/*
 * Table model over one attribute table. It keeps every link-column key in memory in the current
 * sort order. Rows are loaded lazily a page of PageSize rows at a time, and at most 64 pages are
 * kept, evicting the page farthest from the one asked for. Column 0 shows the key as a formatted
 * local id, and the rest show the named columns. Sorting reloads the keys through SQL ORDER BY
 * inside a model reset.
 */
#include "host/gui/AttributeTableModel.h"

#include "host/storage/LocalId.h"
#include "host/storage/MapRecords.h"
#include "host/storage/SqliteDatabase.h"

#include <unordered_map>

namespace orbis
{

namespace
{

// Pages kept in memory; the ones farthest from the page asked for go first.
constexpr std::size_t CachedPages = 64;

} // namespace

TAttributeTableModel::TAttributeTableModel(TSqlConnection& aDb, const std::string& aTable,
                                           const std::vector<std::string>& aColumns, QObject* aParent)
    : QAbstractTableModel(aParent), FDb(aDb), FTable(aTable), FColumns(aColumns)
{
    LoadKeys(QuoteIdentifier(DbLinkColumn));
}

void TAttributeTableModel::LoadKeys(const std::string& anOrderBy)
{
    // Pages are cached by row position, so they are stale whenever the key order changes and are
    // cleared here.
    FKeys.clear();
    FPages.clear();
    const auto keys = FDb.NewStatement("SELECT " + QuoteIdentifier(DbLinkColumn) + " FROM " +
                                       QuoteIdentifier(FTable) + " ORDER BY " + anOrderBy);
    while (keys->Step())
        FKeys.push_back(keys->Int64(0));
}

int TAttributeTableModel::rowCount(const QModelIndex& aParent) const
{
    // The table is flat: a valid parent has no children.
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
    // Row r lives in page r / PageSize at offset r % PageSize.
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
        const std::size_t first = static_cast<std::size_t>(page) * PageSize;
        const std::size_t last = std::min(FKeys.size(), first + PageSize);
        // Cells start as null QVariants, so a key whose row is not found keeps only its object
        // column.
        std::vector<std::vector<QVariant>> rows(last - first, std::vector<QVariant>(FColumns.size() + 1));
        for (std::size_t i = first; i < last; ++i)
            rows[i - first][0] = QString::fromStdString(FormatLocalId(FKeys[i]));
        auto readValues = [&](const TSqlStatement& aRead, std::vector<QVariant>& aValues)
        {
            for (std::size_t c = 0; c < FColumns.size(); ++c)
            {
                const int column = static_cast<int>(c);
                // NULL and any other column type leave the cell empty.
                switch (aRead.ColumnType(column))
                {
                case sctInteger:
                    aValues[c + 1] = static_cast<qlonglong>(aRead.Int64(column));
                    break;
                case sctFloat:
                    aValues[c + 1] = aRead.Double(column);
                    break;
                case sctText:
                    aValues[c + 1] = QString::fromStdString(aRead.Text(column));
                    break;
                case sctBlob:
                    aValues[c + 1] = QString::fromUtf8("<двоичные данные, %1 байт>").arg(aRead.Blob(column).size());
                    break;
                default:
                    break;
                }
            }
        };
        if (FDb.Engine() == TSqlEngine::seSqlite)
        {
            // In the same process a lookup by key costs microseconds.
            TSqlStatement& read = FDb.Prepare(PageSql(1));
            for (std::size_t i = first; i < last; ++i)
            {
                read.Reset().BindInt64(1, FKeys[i]);
                if (read.Step())
                    readValues(read, rows[i - first]);
            }
            read.Reset();
        }
        else
        {
            // A server answers a page's keys in one round instead of one round a row.
            TSqlStatement& read = FDb.Prepare(PageSql(last - first));
            std::unordered_map<std::int64_t, std::size_t> rowOfKey;
            for (std::size_t i = first; i < last; ++i)
            {
                read.BindInt64(static_cast<int>(i - first) + 1, FKeys[i]);
                rowOfKey.emplace(FKeys[i], i - first);
            }
            // PageSql selects the link column after all attribute columns, so its index is
            // FColumns.size().
            const int link = static_cast<int>(FColumns.size());
            while (read.Step())
                if (const auto at = rowOfKey.find(read.Int64(link)); at != rowOfKey.end())
                    readValues(read, rows[at->second]);
            read.Reset();
        }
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

std::string TAttributeTableModel::PageSql(std::size_t aKeys) const
{
    std::string sql = "SELECT ";
    for (const std::string& column : FColumns)
        sql += QuoteIdentifier(column) + ", ";
    sql += QuoteIdentifier(DbLinkColumn) + " FROM " + QuoteIdentifier(FTable) + " WHERE " +
           QuoteIdentifier(DbLinkColumn);
    if (aKeys == 1)
        return sql + " = ?1";
    sql += " IN (";
    for (std::size_t i = 1; i <= aKeys; ++i)
        sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
    return sql + ")";
}

void TAttributeTableModel::sort(int aColumn, Qt::SortOrder anOrder)
{
    // Column 0 is the object column, so the valid range is 0 to FColumns.size() inclusive.
    if (aColumn < 0 || aColumn > static_cast<int>(FColumns.size()))
        return;
    const std::string direction = anOrder == Qt::AscendingOrder ? " ASC" : " DESC";
    const std::string column =
        aColumn == 0 ? QuoteIdentifier(DbLinkColumn) : QuoteIdentifier(FColumns[static_cast<std::size_t>(aColumn) - 1]);
    beginResetModel();
    // The link column, in the same direction, breaks ties so rows with equal values keep a fixed
    // order.
    LoadKeys(column + direction + ", " + QuoteIdentifier(DbLinkColumn) + direction);
    endResetModel();
}

std::int64_t TAttributeTableModel::ObjectOfRow(int aRow) const
{
    // Returns 0 for a row outside the key list.
    return aRow >= 0 && static_cast<std::size_t>(aRow) < FKeys.size() ? FKeys[static_cast<std::size_t>(aRow)] : 0;
}

int TAttributeTableModel::RowOfObject(std::int64_t anObject) const
{
    // Searches the keys linearly, so the cost grows with the row count.
    for (std::size_t i = 0; i < FKeys.size(); ++i)
        if (FKeys[i] == anObject)
            return static_cast<int>(i);
    return -1;
}

} // namespace orbis
