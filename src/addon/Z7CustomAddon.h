#pragma once

#include "addon/AddonForm.h"
#include "addon/Z7Wrappers.h"
#include "hostapi/OrbisApi.h"
#include "hostapi/Z7Services.h"
#include "platform/ComPtr.h"

#include <memory>
#include <string_view>
#include <vector>

namespace orbis
{

class TZ7AddonFactory;

/// Base of the module's add-ons. Construction registers the add-on in the module's add-on list
/// and creates its class factory with the module's COM server (which must exist; otherwise
/// EError). The host drives it through TZ7AddonProxy, which turns every exception raised here
/// into an error report and E_FAIL. Initialize takes the host services from the manager object;
/// a missing mandatory service raises EIntfCastError and leaves the add-on disconnected.
class TZ7CustomAddon
{
public:
    /// aName and aHint: 8-bit texts (Windows-1251 for constants), cut to 31 and 63 bytes.
    TZ7CustomAddon(const GUID& aClsID, std::string_view aName, std::string_view aHint,
                   std::int32_t anOptions);
    virtual ~TZ7CustomAddon();
    TZ7CustomAddon(const TZ7CustomAddon&) = delete;
    TZ7CustomAddon& operator=(const TZ7CustomAddon&) = delete;

    // Operations the host reaches through the proxy, in the slot order of the add-on contract.
    /// The base answers false and clears aModuleInterface.
    virtual bool GetModuleInterface(REFIID aIid, TComPtr<IUnknown>& aModuleInterface);
    virtual void GetAttrs(TZ7AddOnAttrs& anAttrs);
    virtual void Initialize(IZ7AddOnManager* aManager);
    virtual void Uninitialize();
    /// A new, empty list; the caller holds its only reference.
    virtual TComPtr<IZ7MacroAttrsList> GetMacroList();
    /// The base does nothing.
    virtual void ExecuteMacro(std::int32_t aCommand, const TZ7String& aParams);
    /// The base does nothing.
    virtual void Notify(std::int32_t anAdvise, IZ7ParamsList* aParams);
    /// The base answers false and writes nothing.
    virtual bool GetBitmap(IStream* aStream, std::int32_t aBitmap);
    /// The base does nothing.
    virtual void ExecuteCommand(std::int32_t aCommand, const OLECHAR* aParameters,
                                IOrbisModuleProcessController* aController,
                                IOrbisResponseWriter* aResponseWriter);

    /// The host automation root: empty before Initialize; raises EIntfCastError when the manager
    /// does not offer it.
    TComPtr<IOrbisApplication> GetOrbis() const;

    /// Takes ownership of a form.
    void AddForm(TAddonForm* aForm);
    /// Removes a form from the list without destroying it; unknown forms are ignored.
    void RemoveForm(TAddonForm* aForm);
    /// Raises EListError for an index outside the list.
    TAddonForm* GetForm(int anIndex) const;
    int FormCount() const { return static_cast<int>(FForms.size()); }
    /// Destroys the registered forms from the last to the first and empties the list.
    void DestroyForms();

    const TZ7AddOnAttrs& Attrs() const { return FAttrs; }
    TZ7AddonFactory* Factory() const { return FFactory; }
    bool Connected() const { return FConnected; }
    const TZ7AddOnManager& AddonManager() const { return FAddonManager; }
    const TZ7ServerModule& ServerModule() const { return FServerModule; }
    const TZ7GISDatabase& GISDatabase() const { return FGISDatabase; }
    const TZ7MapProject& MapProject() const { return FMapProject; }
    const TZ7MapObjects& MapObjects() const { return FMapObjects; }
    const TZ7MapView& MapView() const { return FMapView; }
    const TZ7GeometryLib& GeometryLib() const { return FGeometryLib; }
    const TZ7Preferences& Preferences() const { return FPreferences; }

private:
    friend class TZ7AddonFactory;

    TZ7AddOnAttrs FAttrs{};
    TZ7AddonFactory* FFactory = nullptr;
    bool FConnected = false;
    std::vector<std::unique_ptr<TAddonForm>> FForms;
    TZ7AddOnManager FAddonManager;
    TZ7ServerModule FServerModule;
    TZ7GISDatabase FGISDatabase;
    TZ7MapProject FMapProject;
    TZ7MapObjects FMapObjects;
    TZ7MapView FMapView;
    TZ7GeometryLib FGeometryLib;
    TZ7Preferences FPreferences;
};

/// The module's add-ons in creation order (not owned); each adds itself when constructed and
/// removes itself when destroyed.
const std::vector<TZ7CustomAddon*>& AddonList();

/// The version of the add-on contract every add-on of this module reports.
constexpr std::int32_t Z7SDKVersion = 0x0104;

} // namespace orbis
