/*
 * Turns a filter string into upper-cased words and tests texts against them. SetFilter stores the
 * trimmed text and the words from SplitWords. Check upper-cases each text once and requires every
 * stored word to appear where a word of the text starts. Both sides go through the same locale
 * upper-casing, so the match ignores case.
 */
#include "ui/WordsFilter.h"

#include <QLocale>

namespace orbis
{

namespace
{

bool IsSeparator(QChar aChar)
{
    return aChar.unicode() <= 32;
}

QString UpperCase(const QString& aText)
{
    return QLocale().toUpper(aText);
}

/// An occurrence counts only where a word of the text starts; a later occurrence may still count
/// when an earlier one sits inside a word ("ПОДОРОГА ДОРОГА").
bool ContainsAtWordStart(const QString& aText, const QString& aWord)
{
    qsizetype from = 0;
    while (true)
    {
        const qsizetype at = aText.indexOf(aWord, from);
        if (at < 0)
            return false;
        // For text "XAB AB" and word "AB", the hit at 1 follows the letter X, so the search
        // resumes at 2 and accepts the hit at 4, which follows a space.
        if (at == 0 || !aText.at(at - 1).isLetterOrNumber())
            return true;
        from = at + 1;
    }
}

} // namespace

TWordsFilter::TWordsFilter(const QString& aFilter)
{
    SetFilter(aFilter);
}

QString TWordsFilter::TrimControls(const QString& aText)
{
    qsizetype first = 0;
    qsizetype last = aText.size();
    while (first < last && IsSeparator(aText.at(first)))
        ++first;
    while (last > first && IsSeparator(aText.at(last - 1)))
        --last;
    return aText.mid(first, last - first);
}

QStringList TWordsFilter::SplitWords(const QString& aText)
{
    QStringList words;
    qsizetype start = -1;
    // The loop runs one past the end so the last word, which no separator follows, is still
    // appended; for " ab  cd" it yields "AB" and "CD".
    for (qsizetype i = 0; i <= aText.size(); ++i)
    {
        const bool separator = i == aText.size() || IsSeparator(aText.at(i));
        if (!separator && start < 0)
            start = i;
        else if (separator && start >= 0)
        {
            words.append(UpperCase(aText.mid(start, i - start)));
            start = -1;
        }
    }
    return words;
}

void TWordsFilter::SetFilter(const QString& aFilter)
{
    if (aFilter == FFilter)
        return;
    FFilter = TrimControls(aFilter);
    FFilterWords = SplitWords(aFilter);
}

bool TWordsFilter::Check(const QString& aText) const
{
    // A filter made only of blanks has no words and lets every text through.
    if (FFilterWords.isEmpty())
        return true;
    const QString text = UpperCase(aText);
    for (const QString& word : FFilterWords)
        if (!ContainsAtWordStart(text, word))
            return false;
    return true;
}

bool TWordsFilter::IsEquals(const QString& aFilter) const
{
    const QStringList words = SplitWords(aFilter);
    if (words.size() != FFilterWords.size())
        return false;
    for (const QString& word : words)
        if (!FFilterWords.contains(word, Qt::CaseInsensitive))
            return false;
    return true;
}

} // namespace orbis
