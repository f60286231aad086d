#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace orbis
{

/// One item of the hierarchy the tree search dialog copies from its source, with the marks of
/// the current filter. Owns its children.
class TNode
{
public:
    TNode(const QString& aCaption, int anImageIndex, void* aData)
        : FCaption(aCaption), FImageIndex(anImageIndex), FData(aData)
    {
    }

    TNode* Add(std::unique_ptr<TNode> aChild)
    {
        FChildren.push_back(std::move(aChild));
        return FChildren.back().get();
    }
    void Clear() { FChildren.clear(); }
    int Count() const { return static_cast<int>(FChildren.size()); }
    TNode* Items(int anIndex) const { return FChildren.at(static_cast<std::size_t>(anIndex)).get(); }

    const QString& Caption() const { return FCaption; }
    int ImageIndex() const { return FImageIndex; }
    void* Data() const { return FData; }

    /// Shown under the current filter: matches itself or has a shown descendant.
    bool Accepted() const { return FAccepted; }
    void SetAccepted(bool aValue) { FAccepted = aValue; }
    /// Matches the current filter itself.
    bool Filtred() const { return FFiltred; }
    void SetFiltred(bool aValue) { FFiltred = aValue; }

private:
    QString FCaption;
    int FImageIndex;
    void* FData;
    bool FAccepted = false;
    bool FFiltred = false;
    std::vector<std::unique_ptr<TNode>> FChildren;
};

} // namespace orbis
