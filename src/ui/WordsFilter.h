#pragma once

#include <QString>
#include <QStringList>

namespace orbis
{

/// Matches texts against the words of a filter: every word must begin a word of the text, in any
/// order and case (upper-cased by the user locale's rules, so Cyrillic works). Any text passes an
/// empty filter; no input is refused.
class TWordsFilter
{
public:
    explicit TWordsFilter(const QString& aFilter = QString());

    /// The filter text without leading and trailing blanks and control characters.
    const QString& Filter() const { return FFilter; }
    void SetFilter(const QString& aFilter);
    int WordCount() const { return static_cast<int>(FFilterWords.size()); }
    const QStringList& Words() const { return FFilterWords; }

    /// True when every filter word starts a word of aText (or there are no words).
    bool Check(const QString& aText) const;
    /// True when aFilter has as many words as this filter and each is one of them, ignoring case.
    bool IsEquals(const QString& aFilter) const;

    /// Splits at every character with a code up to 32 and upper-cases each word.
    static QStringList SplitWords(const QString& aText);
    /// Removes leading and trailing characters with a code up to 32.
    static QString TrimControls(const QString& aText);

private:
    QStringList FFilterWords;
    QString FFilter;
};

} // namespace orbis
