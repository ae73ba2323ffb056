/*
 * Gives a push button a name for screen readers by subclassing it. NameButtonForReaders keeps a
 * heap copy of the name as the subclass's data. ButtonProc answers each WM_GETOBJECT request for
 * the client object by wrapping the system's standard object in a NamedAccessible. The wrapper
 * passes every call on to the standard object, except the request for the button's own name. The
 * kept name lives until WM_NCDESTROY, where the subclass removes itself and frees it.
 */
#include "win32/button_accessible.h"

#include <commctrl.h>
#include <oleacc.h>

#include <climits>

namespace marvek {
namespace {

constexpr UINT_PTR kSubclassId = 0x4D42;  // "MB"

// The system's object with another name; every other question goes to it unchanged.
class NamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to standard, which the destructor releases; the name is
    // copied, so the caller's string may go.
    NamedAccessible(IAccessible* standard, const std::wstring& name) : standard_(standard), name_(name) {}

    // All three interfaces are answered by this same object; any other is refused, so no further
    // interface of the standard object is reached through the wrapper.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    // The object deletes itself when its last reference goes; the destructor is private so that
    // nothing else can delete it.
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return standard_->GetTypeInfo(i, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override {
        return standard_->GetIDsOfNames(riid, names, n, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* info, UINT* arg) override {
        return standard_->Invoke(id, riid, lcid, flags, params, result, info, arg);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // Only the request about the button itself gets the new name; a child id, or an id given
        // as another variant type, goes to the standard object.
        if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return standard_->get_accName(child, name);
        if (!name) return E_POINTER;
        *name = name_.size() > UINT_MAX ? nullptr : SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return standard_->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override { return standard_->get_accRole(child, role); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return standard_->get_accFocus(focus); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return standard_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return standard_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    ~NamedAccessible() { standard_->Release(); }

    // Starts at 1 because the creator holds one reference and must Release it.
    LONG refs_ = 1;
    IAccessible* standard_;
    std::wstring name_;
};

// data is the string that NameButtonForReaders attached; it stays valid until this procedure
// deletes it on WM_NCDESTROY.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    const auto* name = reinterpret_cast<const std::wstring*>(data);
    // lp is cast to LONG because OBJID_CLIENT is negative and LPARAM is wider on 64-bit Windows;
    // requests for other objects get the default answer.
    if (msg == WM_GETOBJECT && static_cast<LONG>(lp) == OBJID_CLIENT) {
        // COM only once a reader asks: marshalling the object to the reader's process needs it.
        static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        (void)com;
        IAccessible* standard = nullptr;
        // When the standard object cannot be made, the message falls through to DefSubclassProc,
        // and the reader gets the button's own answer without the new name.
        if (SUCCEEDED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&standard))) &&
            standard) {
            auto* named = new NamedAccessible(standard, *name);
            // LresultFromObject takes its own reference for the reader, so the creator's reference
            // is dropped right after, whether or not the call succeeded.
            const LRESULT result = LresultFromObject(__uuidof(IAccessible), wp, named);
            named->Release();
            return result;
        }
    } else if (msg == WM_NCDESTROY) {
        // The subclass is removed before the name it points to is freed, and this last message
        // still goes on to the button's own procedure.
        RemoveWindowSubclass(hwnd, &ButtonProc, kSubclassId);
        delete name;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

bool NameButtonForReaders(HWND button, std::wstring name) {
    // The subclass keeps only a pointer, so the string lives on the heap. ButtonProc owns it from
    // here; if subclassing fails, no procedure will free it, so it is freed here.
    auto* kept = new std::wstring(std::move(name));
    if (SetWindowSubclass(button, &ButtonProc, kSubclassId, reinterpret_cast<DWORD_PTR>(kept))) return true;
    delete kept;
    return false;
}

}  // namespace marvek
