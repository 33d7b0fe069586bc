// The file chooser is the system's common item dialog. Replacing an existing file is confirmed
// here rather than by the dialog, because the dialog would name the file before the default
// extension is added.
#include "platform/win32/Win32.h"

#include <shobjidl.h>

#include <string>
#include <vector>

namespace
{
// Releases a COM interface when it goes out of scope.
template <class T> class CComRef
{
public:
    CComRef() = default;
    ~CComRef()
    {
        if (m_p != nullptr)
            m_p->Release();
    }
    CComRef(const CComRef&) = delete;
    CComRef& operator=(const CComRef&) = delete;

    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    T** operator&() { return &m_p; }

private:
    T* m_p = nullptr;
};

bool ComReady()
{
    static const bool s_bReady = []
    {
        const HRESULT hr =
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        // Another part of the program may have entered COM in its own mode; it still works.
        return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
    }();
    return s_bReady;
}

std::wstring ChosenPath(IFileDialog* pDialog)
{
    CComRef<IShellItem> pItem;
    if (FAILED(pDialog->GetResult(&pItem)))
        return {};
    PWSTR pszPath = nullptr;
    if (FAILED(pItem->GetDisplayName(SIGDN_FILESYSPATH, &pszPath)))
        return {};
    std::wstring strPath(pszPath);
    CoTaskMemFree(pszPath);
    return strPath;
}

int ChosenFilterIndex(IFileDialog* pDialog)
{
    UINT nIndex = 0;
    return SUCCEEDED(pDialog->GetFileTypeIndex(&nIndex)) ? static_cast<int>(nIndex) : 0;
}

bool FileExists(const std::wstring& strPath)
{
    return GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ConfirmReplace(IFileDialog* pDialog, const std::wstring& strPath)
{
    HWND hDialog = nullptr;
    CComRef<IOleWindow> pWindow;
    if (SUCCEEDED(pDialog->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&pWindow))))
        pWindow->GetWindow(&hDialog);
    const size_t nSlash = strPath.find_last_of(L"\\/");
    const std::wstring strText =
        (nSlash == std::wstring::npos ? strPath : strPath.substr(nSlash + 1)) +
        L" already exists.\nDo you want to replace it?";
    // Replacing needs a deliberate choice, so No is the default button.
    return MessageBoxW(hDialog, strText.c_str(), L"Confirm Save As",
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// Settles the final path when the user presses Open or Save, and keeps the dialog open when the
// user declines to replace a file.
class CFileOkEvents final : public IFileDialogEvents
{
public:
    explicit CFileOkEvents(NativeFileChoice& choice) : m_choice(choice) {}
    virtual ~CFileOkEvents() = default;

    IFACEMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IFileDialogEvents))
        {
            *ppv = static_cast<IFileDialogEvents*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the stack of the one call that shows the dialog.
    IFACEMETHODIMP_(ULONG) AddRef() override { return 2; }
    IFACEMETHODIMP_(ULONG) Release() override { return 1; }

    IFACEMETHODIMP OnFileOk(IFileDialog* pDialog) override
    {
        const std::wstring strChosen = ChosenPath(pDialog);
        if (strChosen.empty())
            return S_FALSE; // nothing the file system can open
        const int nFilterIndex = ChosenFilterIndex(pDialog);
        std::wstring strPath = m_choice.finalPath(strChosen, nFilterIndex);
        if (m_choice.bConfirmOverwrite && FileExists(strPath) && !ConfirmReplace(pDialog, strPath))
            return S_FALSE;
        m_choice.strPathName = std::move(strPath);
        m_choice.nFilterIndex = nFilterIndex;
        m_bChosen = true;
        return S_OK;
    }
    IFACEMETHODIMP OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
    IFACEMETHODIMP OnFolderChange(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnSelectionChange(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnShareViolation(IFileDialog*, IShellItem*,
                                    FDE_SHAREVIOLATION_RESPONSE* pResponse) override
    {
        *pResponse = FDESVR_DEFAULT;
        return S_OK;
    }
    IFACEMETHODIMP OnTypeChange(IFileDialog*) override { return S_OK; }
    IFACEMETHODIMP OnOverwrite(IFileDialog*, IShellItem*,
                               FDE_OVERWRITE_RESPONSE* pResponse) override
    {
        *pResponse = FDEOR_DEFAULT;
        return S_OK;
    }

    bool Chosen() const { return m_bChosen; }

private:
    NativeFileChoice& m_choice;
    bool m_bChosen = false;
};

void StartInWorkingFolder(IFileDialog* pDialog)
{
    const DWORD nLength = GetCurrentDirectoryW(0, nullptr);
    if (nLength == 0)
        return;
    std::wstring strFolder(nLength, L'\0');
    strFolder.resize(GetCurrentDirectoryW(nLength, strFolder.data()));
    CComRef<IShellItem> pFolder;
    if (SUCCEEDED(SHCreateItemFromParsingName(strFolder.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&pFolder))))
        pDialog->SetFolder(pFolder.Get());
}
} // namespace

int AfxRunNativeFileDialog(CWnd* pParent, NativeFileChoice& choice)
{
    if (!ComReady())
        return IDCANCEL;
    CComRef<IFileDialog> pDialog;
    if (FAILED(CoCreateInstance(choice.bOpen ? CLSID_FileOpenDialog : CLSID_FileSaveDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                reinterpret_cast<void**>(&pDialog))))
        return IDCANCEL;

    FILEOPENDIALOGOPTIONS nOptions = 0;
    pDialog->GetOptions(&nOptions);
    // The program's working folder stays where it is; an opened file need not exist; replacing
    // is asked about under the final name, in OnFileOk.
    nOptions |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
    nOptions &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_FILEMUSTEXIST | FOS_OVERWRITEPROMPT);
    pDialog->SetOptions(nOptions);

    std::vector<std::wstring> patterns;
    patterns.reserve(choice.filters.size());
    for (const FileFilter& filter : choice.filters)
    {
        std::wstring strJoined;
        for (const std::wstring& strPattern : filter.patterns)
            strJoined += (strJoined.empty() ? L"" : L";") + strPattern;
        patterns.push_back(std::move(strJoined));
    }
    std::vector<COMDLG_FILTERSPEC> specs;
    for (size_t i = 0; i < choice.filters.size(); ++i)
        specs.push_back({choice.filters[i].strName.c_str(), patterns[i].c_str()});
    if (!specs.empty())
    {
        pDialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
        pDialog->SetFileTypeIndex(1);
    }
    StartInWorkingFolder(pDialog.Get());
    if (!choice.strFileName.empty())
        pDialog->SetFileName(choice.strFileName.c_str());

    CFileOkEvents events(choice);
    DWORD nCookie = 0;
    if (FAILED(pDialog->Advise(&events, &nCookie)))
        return IDCANCEL;
    HWND hOwner =
        pParent != nullptr && pParent->m_hWnd != nullptr ? pParent->m_hWnd : AfxActiveDialog();
    const HRESULT hr = pDialog->Show(hOwner);
    pDialog->Unadvise(nCookie);
    return SUCCEEDED(hr) && events.Chosen() ? IDOK : IDCANCEL;
}
