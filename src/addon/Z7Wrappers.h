#pragma once

#include "hostapi/Z7Services.h"
#include "platform/ComPtr.h"

#include <string_view>

// Value records over the host's add-on services. Each holds one counted reference to its service
// interface (empty by default; copying adds a reference) and runs every call through the failure
// check: a failing HRESULT raises EHResultError with the host's error text, success codes other
// than S_OK are handed back. Identifiers are 8-bit texts, cut to the 15 characters of a TZ7ID
// before they reach the host. Calling an operation of an empty record raises EHResultError
// (E_POINTER) naming the operation, so a disconnected add-on fails with a message instead of
// crashing.

namespace orbis
{

/// Raises EHResultError (E_POINTER) for an operation called on an empty wrapper.
[[noreturn]] void RaiseNotConnected(const char* anOperation);

template <class TIntf> class TZ7Wrapper
{
public:
    TZ7Wrapper() = default;
    explicit TZ7Wrapper(TComPtr<TIntf> anIntf) : FIntf(std::move(anIntf)) {}

    TIntf* Intf() const { return FIntf.Get(); }
    const TComPtr<TIntf>& Ptr() const { return FIntf; }
    bool Assigned() const { return static_cast<bool>(FIntf); }
    void Assign(TComPtr<TIntf> anIntf) { FIntf = std::move(anIntf); }
    void Clear() { FIntf.Clear(); }

protected:
    TIntf* Required(const char* anOperation) const
    {
        if (!FIntf)
            RaiseNotConnected(anOperation);
        return FIntf.Get();
    }
    TComPtr<TIntf>& Slot() { return FIntf; }

private:
    TComPtr<TIntf> FIntf;
};

/// An identifier list made by the host.
struct TZ7IDsList : TZ7Wrapper<IZ7IDsList>
{
    using TZ7Wrapper::TZ7Wrapper;
    /// The identifier at a 0-based index.
    HRESULT GetItem(std::int32_t anIndex, TZ7ID& anId) const;
    std::int32_t GetCount() const;
};

struct TZ7MacroAttrsList : TZ7Wrapper<IZ7MacroAttrsList>
{
    using TZ7Wrapper::TZ7Wrapper;
    /// Appends a copy of the record.
    HRESULT Add(const TZ7MacroAttrs& anItem) const;
};

struct TZ7AddOnManager : TZ7Wrapper<IZ7AddOnManager>
{
    using TZ7Wrapper::TZ7Wrapper;
    HWND GetMainWindow() const;
    HWND GetApplicationWindow() const;
};

struct TZ7ServerModule : TZ7Wrapper<IZ7ServerModule>
{
    using TZ7Wrapper::TZ7Wrapper;
};

struct TZ7GISDatabase : TZ7Wrapper<IZ7GISDatabase>
{
    using TZ7Wrapper::TZ7Wrapper;
    HRESULT GetAreaInfo(std::string_view anAreaId, TZ7AreaInfo& anInfo) const;
    HRESULT GetMapInfo(std::string_view aMapId, TZ7MapInfo& anInfo) const;
    HRESULT GetMapLayers(std::string_view aMapId, TZ7IDsList& aLayers) const;
    HRESULT GetLayerInfo(std::string_view aLayerId, TZ7LayerInfo& anInfo) const;
    HRESULT GetLayerStyles(std::string_view aLayerId, TZ7IDsList& aStyles) const;
};

struct TZ7MapProject : TZ7Wrapper<IZ7MapProject>
{
    using TZ7Wrapper::TZ7Wrapper;
    HRESULT GetProjectInfo(TZ7ProjectInfo& anInfo) const;
    HRESULT GetMaps(TZ7IDsList& aMaps) const;
};

struct TZ7MapObjects : TZ7Wrapper<IZ7MapObjects>
{
    using TZ7Wrapper::TZ7Wrapper;
};

struct TZ7MapView : TZ7Wrapper<IZ7MapView>
{
    using TZ7Wrapper::TZ7Wrapper;
};

struct TZ7GeometryLib : TZ7Wrapper<IZ7GeometryLib>
{
    using TZ7Wrapper::TZ7Wrapper;
};

struct TZ7Preferences : TZ7Wrapper<IZ7Preferences>
{
    using TZ7Wrapper::TZ7Wrapper;
};

} // namespace orbis
