/*
 * Provides the base behaviour of add-ons. Each construction records the add-on in a process-wide
 * list and creates its class factory with the COM server. Host calls come in through the proxy.
 * Initialize takes the services the host manager offers, the host windows and the title;
 * Uninitialize destroys the add-on's forms and releases those services. The add-on owns the forms
 * given to AddForm. Operations not overridden do nothing.
 */
#include "addon/Z7CustomAddon.h"

#include "addon/AddonWindows.h"
#include "addon/ComServer.h"
#include "addon/Z7AddonFactory.h"
#include "addon/Z7ErrorService.h"
#include "addon/Z7MacroAttrsListImp.h"
#include "platform/IntfCast.h"
#include "platform/WindowText.h"

#include <algorithm>

namespace orbis
{

namespace
{

std::vector<TZ7CustomAddon*>& MutableAddonList()
{
    // Built on first use, which is the first add-on's construction while the module loads, so it
    // outlives every add-on.
    static std::vector<TZ7CustomAddon*> list;
    return list;
}

constexpr std::size_t MaxTitleLength = 1024;

} // namespace

// A read-only view of the list, in order of construction.
const std::vector<TZ7CustomAddon*>& AddonList()
{
    return MutableAddonList();
}

TZ7CustomAddon::TZ7CustomAddon(const GUID& aClsID, std::string_view aName, std::string_view aHint,
                               std::int32_t anOptions)
{
    FAttrs.ClsID = aClsID;
    FAttrs.Name.Assign(aName);
    FAttrs.Hint.Assign(aHint);
    FAttrs.Options = anOptions;
    FAttrs.SDKVersion = Z7SDKVersion;
    TComServer* server = TComServer::Instance();
    // This raises before the add-on joins the list or gets a factory, so a failed construction
    // leaves neither behind.
    if (!server)
        throw EError("The module's COM server must exist before its add-ons");
    MutableAddonList().push_back(this);
    // The factory constructor hands the factory to the server, which owns it; the add-on keeps
    // only a plain pointer.
    FFactory = new TZ7AddonFactory(*server, *this);
}

TZ7CustomAddon::~TZ7CustomAddon()
{
    // Unlinking stops the factory from making new proxies, since CreateComObject then answers
    // null, and from deleting this add-on a second time.
    if (FFactory)
        FFactory->FAddon = nullptr;
    DestroyForms();
    auto& list = MutableAddonList();
    // Erase-remove takes out every entry for this add-on.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool TZ7CustomAddon::GetModuleInterface(REFIID, TComPtr<IUnknown>& aModuleInterface)
{
    // By default no module interface is offered, and the proxy turns this into E_NOINTERFACE.
    aModuleInterface.Clear();
    return false;
}

void TZ7CustomAddon::GetAttrs(TZ7AddOnAttrs& anAttrs)
{
    anAttrs = FAttrs;
}

void TZ7CustomAddon::Initialize(IZ7AddOnManager* aManager)
{
    // Every service comes from the one manager pointer through IntfCast.
    SetHostErrorService(IntfCast<IZ7ErrorInfo>(aManager));
    FAddonManager.Assign(IntfCast<IZ7AddOnManager>(aManager));
    // This is cleared first, so a repeated Initialize with a manager that lacks IZ7ServerModule
    // does not keep an earlier one; a failing query also leaves it clear.
    FServerModule.Clear();
    if (aManager)
    {
        TComPtr<IZ7ServerModule> serverModule;
        if (SUCCEEDED(aManager->QueryInterface(IZ7ServerModule::Iid, serverModule.OutVoid())))
            FServerModule.Assign(std::move(serverModule));
    }
    FGISDatabase.Assign(IntfCast<IZ7GISDatabase>(aManager));
    FMapProject.Assign(IntfCast<IZ7MapProject>(aManager));
    FMapObjects.Assign(IntfCast<IZ7MapObjects>(aManager));
    FMapView.Assign(IntfCast<IZ7MapView>(aManager));
    FGeometryLib.Assign(IntfCast<IZ7GeometryLib>(aManager));
    FPreferences.Assign(IntfCast<IZ7Preferences>(aManager));
    SetApplicationWindow(FAddonManager.GetApplicationWindow());
    // The caption is read with a cap of 1024 characters.
    SetApplicationTitle(GetWindowCaption(ApplicationWindow(), MaxTitleLength));
    SetDllFormOwnerWindow(FAddonManager.GetMainWindow());
    // The connected flag is set only after every service and window is assigned.
    FConnected = true;
}

void TZ7CustomAddon::Uninitialize()
{
    // Forms are destroyed first, while the host services and windows are still assigned.
    DestroyForms();
    FConnected = false;
    SetDllFormOwnerWindow(0);
    SetApplicationWindow(0);
    FAddonManager.Clear();
    FServerModule.Clear();
    FGISDatabase.Clear();
    FMapProject.Clear();
    FMapObjects.Clear();
    FMapView.Clear();
    FGeometryLib.Clear();
    FPreferences.Clear();
    // The error service is released last, after everything else.
    SetHostErrorService({});
}

TComPtr<IZ7MacroAttrsList> TZ7CustomAddon::GetMacroList()
{
    // Each call builds a new list object, which the proxy detaches into the host's out pointer.
    return TComPtr<IZ7MacroAttrsList>(static_cast<IZ7MacroAttrsList*>(new IZ7MacroAttrsListImp));
}

void TZ7CustomAddon::ExecuteMacro(std::int32_t, const TZ7String&) {}

void TZ7CustomAddon::Notify(std::int32_t, IZ7ParamsList*) {}

bool TZ7CustomAddon::GetBitmap(IStream*, std::int32_t)
{
    return false;
}

void TZ7CustomAddon::ExecuteCommand(std::int32_t, const OLECHAR*, IOrbisModuleProcessController*,
                                    IOrbisResponseWriter*)
{
}

TComPtr<IOrbisApplication> TZ7CustomAddon::GetOrbis() const
{
    if (!FAddonManager.Assigned())
        return {};
    // There is no application without a manager; otherwise it is cast from the manager.
    return IntfCast<IOrbisApplication>(FAddonManager.Ptr());
}

void TZ7CustomAddon::AddForm(TAddonForm* aForm)
{
    // A null form is ignored; any other form becomes owned by the add-on.
    if (aForm)
        FForms.emplace_back(aForm);
}

void TZ7CustomAddon::RemoveForm(TAddonForm* aForm)
{
    auto it = std::find_if(FForms.begin(), FForms.end(),
                           [&](const std::unique_ptr<TAddonForm>& aOwned) { return aOwned.get() == aForm; });
    if (it != FForms.end())
    {
        // The form is released before it is erased, so RemoveForm, even when called from the
        // form's own destructor, never deletes it and ownership returns to the caller.
        it->release();
        FForms.erase(it);
    }
}

TAddonForm* TZ7CustomAddon::GetForm(int anIndex) const
{
    // An index outside the range 0 to FormCount - 1 raises EListError with that index.
    if (anIndex < 0 || anIndex >= FormCount())
        throw EListError(anIndex);
    return FForms[static_cast<std::size_t>(anIndex)].get();
}

void TZ7CustomAddon::DestroyForms()
{
    // A form's destructor may remove itself from the list; take each one out first.
    while (!FForms.empty())
    {
        // The form is moved out and popped before reset, so a destructor that calls RemoveForm
        // finds nothing and the vector is not changed while its own element is being destroyed.
        std::unique_ptr<TAddonForm> form = std::move(FForms.back());
        FForms.pop_back();
        form.reset();
    }
}

} // namespace orbis
