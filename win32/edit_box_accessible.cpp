/*
 * The accessible object behind an EditBox's client area, handed to screen readers through
 * WM_GETOBJECT. It wraps the system's standard object for the same window. Name, description,
 * value, role, state and setting the value come from the box itself; parent, location, focus,
 * navigation, hit tests and the rest go to the standard object. The box creates it on a reader's
 * first request and calls Detach when its window is destroyed, but readers may still hold
 * references. So each call checks that both pointers are still set, and a detached object answers
 * RPC_E_DISCONNECTED.
 */
#include "win32/edit_box_accessible.h"

#include <climits>
#include <string_view>

#include "win32/edit_box.h"

namespace marvek {
namespace {

// A vanished object's answer, as readers expect it from a window that has gone.
constexpr HRESULT kGone = RPC_E_DISCONNECTED;

// Copies the units into a new BSTR. The out pointer is nulled first, so a failure leaves null
// rather than garbage. A length beyond UINT_MAX cannot be passed to SysAllocStringLen and is
// reported as out of memory.
HRESULT Bstr(std::u16string_view s, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (s.size() > UINT_MAX) return E_OUTOFMEMORY;
    *out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.data()), static_cast<UINT>(s.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

}  // namespace

// Returns nullptr when the system's object cannot be made; the box then answers WM_GETOBJECT with
// 0.
EditBoxAccessible* EditBoxAccessible::Create(EditBox* box) {
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(box->hwnd(), OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))) ||
        !standard) {
        return nullptr;
    }
    return new EditBoxAccessible(box, standard);
}

EditBoxAccessible::~EditBoxAccessible() {
    if (standard_) standard_->Release();
}

// Called from the box's WM_NCDESTROY before the box is deleted. Dropping both pointers turns every
// later call into kGone instead of a use of freed memory; the object itself lives on until its
// last reference is released.
void EditBoxAccessible::Detach() {
    box_ = nullptr;
    if (standard_) {
        standard_->Release();
        standard_ = nullptr;
    }
}

// The object has no children, so only CHILDID_SELF is valid. Detachment is checked first, so a
// gone object says so whatever child is asked.
HRESULT EditBoxAccessible::Check(const VARIANT& child) const {
    if (!box_ || !standard_) return kGone;
    return IsSelf(child) ? S_OK : E_INVALIDARG;
}

// ---- IUnknown, IDispatch ----

HRESULT EditBoxAccessible::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    // All three interfaces get the same pointer, since IAccessible derives from IDispatch, which
    // derives from IUnknown. The AddRef is the caller's reference.
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
        *out = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG EditBoxAccessible::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG EditBoxAccessible::Release() {
    const LONG n = InterlockedDecrement(&refs_);
    // The result is taken before the delete, so no member is read after it.
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

// No type information: readers call IAccessible directly rather than through IDispatch late
// binding.
HRESULT EditBoxAccessible::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}
HRESULT EditBoxAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}
HRESULT EditBoxAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT EditBoxAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; }

// ---- what the box itself answers ----

HRESULT EditBoxAccessible::get_accName(VARIANT child, BSTR* name) {
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    return Bstr(box_->accessibleName(), name);
}

HRESULT EditBoxAccessible::get_accDescription(VARIANT child, BSTR* description) {
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    return Bstr(box_->accessibleDescription(), description);
}

// The whole text, however long: readers ask for it on focus and on a change, not per key.
HRESULT EditBoxAccessible::get_accValue(VARIANT child, BSTR* value) {
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    return Bstr(box_->text().toUnits(), value);
}

HRESULT EditBoxAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (!role) return E_POINTER;
    // The VARIANT is initialised before the check, so a failing call still leaves it VT_EMPTY.
    VariantInit(role);
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_TEXT;
    return S_OK;
}

// The system's states of the window (focusable, focused, invisible, unavailable, off screen),
// and read-only from the box's style; a text typed in the open is never protected.
HRESULT EditBoxAccessible::get_accState(VARIANT child, VARIANT* state) {
    if (!state) return E_POINTER;
    VariantInit(state);
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    VARIANT standard;
    VariantInit(&standard);
    long bits = 0;
    // If the system's object fails or returns no bits, its state counts as 0, and the box's own
    // bits are still set below.
    if (SUCCEEDED(standard_->get_accState(child, &standard)) && standard.vt == VT_I4) bits = standard.lVal;
    VariantClear(&standard);
    // The system's read-only bit is cleared so that only the box's style decides it. For example,
    // a writable box whose window reports read-only ends up without the bit.
    bits &= ~static_cast<long>(STATE_SYSTEM_PROTECTED | STATE_SYSTEM_READONLY);
    bits |= STATE_SYSTEM_FOCUSABLE;
    if (GetFocus() == box_->hwnd()) bits |= STATE_SYSTEM_FOCUSED;
    if (box_->isReadOnly()) bits |= STATE_SYSTEM_READONLY;
    state->vt = VT_I4;
    state->lVal = bits;
    return S_OK;
}

// As the user would: the whole text replaced in one step that Ctrl+Z takes back.
HRESULT EditBoxAccessible::put_accValue(VARIANT child, BSTR value) {
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    // A read-only or disabled box refuses, so a reader is told why nothing changed.
    if (box_->isReadOnly() || !IsWindowEnabled(box_->hwnd())) return E_ACCESSDENIED;
    // A null BSTR counts as an empty string, so it clears the text.
    const std::u16string_view text(reinterpret_cast<const char16_t*>(value ? value : L""), value ? SysStringLen(value) : 0);
    box_->replaceAllAsUser(text);
    return S_OK;
}

// The name is the program's to set, through setAccessibleText.
HRESULT EditBoxAccessible::put_accName(VARIANT child, BSTR) {
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    return E_NOTIMPL;
}

HRESULT EditBoxAccessible::get_accChildCount(long* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return box_ ? S_OK : kGone;
}

HRESULT EditBoxAccessible::get_accChild(VARIANT, IDispatch** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return box_ ? E_INVALIDARG : kGone;
}

// ---- what the system's object for the window answers ----

HRESULT EditBoxAccessible::get_accParent(IDispatch** parent) {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    return standard_ ? standard_->get_accParent(parent) : kGone;
}
// Each forwarder clears its out parameter before checking. A passed check ensures standard_ is set
// before it is used.
HRESULT EditBoxAccessible::get_accHelp(VARIANT child, BSTR* help) {
    if (help) *help = nullptr;
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    return standard_->get_accHelp(child, help);
}
HRESULT EditBoxAccessible::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
    if (file) *file = nullptr;
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    return standard_->get_accHelpTopic(file, child, topic);
}
HRESULT EditBoxAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (shortcut) *shortcut = nullptr;
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    return standard_->get_accKeyboardShortcut(child, shortcut);
}
// Focus, selection and hit tests take no child to check, so they test standard_ themselves.
HRESULT EditBoxAccessible::get_accFocus(VARIANT* focus) {
    if (focus) VariantInit(focus);
    return standard_ ? standard_->get_accFocus(focus) : kGone;
}
HRESULT EditBoxAccessible::get_accSelection(VARIANT* selection) {
    if (selection) VariantInit(selection);
    return standard_ ? standard_->get_accSelection(selection) : kGone;
}
HRESULT EditBoxAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (action) *action = nullptr;
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    return standard_->get_accDefaultAction(child, action);
}
HRESULT EditBoxAccessible::accSelect(long flags, VARIANT child) {
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    return standard_->accSelect(flags, child);
}
HRESULT EditBoxAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) {
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    return standard_->accLocation(left, top, width, height, child);
}
HRESULT EditBoxAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) {
    if (end) VariantInit(end);
    // Navigation is checked from its starting child, so only moves from the box itself reach the
    // system's object.
    if (const HRESULT hr = Check(start); hr != S_OK) return hr;
    return standard_->accNavigate(direction, start, end);
}
HRESULT EditBoxAccessible::accHitTest(long left, long top, VARIANT* child) {
    if (child) VariantInit(child);
    return standard_ ? standard_->accHitTest(left, top, child) : kGone;
}
HRESULT EditBoxAccessible::accDoDefaultAction(VARIANT child) {
    if (const HRESULT hr = Check(child); hr != S_OK) return hr;
    return standard_->accDoDefaultAction(child);
}

}  // namespace marvek
