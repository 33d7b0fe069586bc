/*
 * Brings the wxWidgets toolkit up, runs the program's CWinApp inside its main loop and takes the
 * toolkit down again. AfxWinMain drives the order: command line, AfxWinInit, InitInstance, the
 * loop, ExitInstance, AfxWinTerm. Start, end and posting share g_bToolkitOpen, which makes a
 * repeated start or end do nothing and drops work posted while the toolkit is closed. Two helpers
 * go past wxWidgets to GTK and GLib, for the current input event and for pending loop work.
 */
#include "platform/WinApp.h"

#include "platform/Backend.h"
#include "platform/TestSupport.h"
#include "platform/Text.h"
#include "platform/wx/Toolkit.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <utility>

namespace
{
bool g_bToolkitOpen = false;
int g_nToolkitCheckFailures = 0;

// The toolkit's application object; the program's own lives in CWinApp.
class CLayerApp : public wxApp
{
public:
    bool OnInit() override { return true; } // the program takes no command line
};

void ReportToolkitAssert(const wxString& strFile, int nLine, const wxString& strFunc,
                         const wxString& strCond, const wxString& strMsg)
{
    ++g_nToolkitCheckFailures;
    std::fprintf(stderr, "%s(%d): toolkit check failed in %s: %s %s\n",
                 static_cast<const char*>(strFile.utf8_str()), nLine,
                 static_cast<const char*>(strFunc.utf8_str()),
                 static_cast<const char*>(strCond.utf8_str()),
                 static_cast<const char*>(strMsg.utf8_str()));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Start and end

int AfxToolkitCheckFailures()
{
    return g_nToolkitCheckFailures;
}

BOOL AfxWinInit(int argc, char** argv)
{
    if (g_bToolkitOpen)
        return TRUE;
    // Must come before wxEntryStart, which would otherwise make an application object of its own.
    wxApp::SetInstance(new CLayerApp);
    // wxEntryStart takes the count by reference, so it gets a copy and argc keeps the caller's
    // value.
    int nArgs = argc;
    if (!wxEntryStart(nArgs, argv))
        return FALSE;
    wxSetAssertHandler(ReportToolkitAssert);
    // The toolkit's own reports go to standard error: a window of its own would block the dialog.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();
    if (!wxTheApp->CallOnInit())
    {
        wxEntryCleanup();
        return FALSE;
    }
    AfxSetDefaultAppName(AfxAppNameFromPath(argc > 0 && argv[0] != nullptr ? argv[0] : ""));
    wxTheApp->SetAppName(AfxGetAppName());
    g_bToolkitOpen = true;
    return TRUE;
}

void AfxWinTerm()
{
    if (!g_bToolkitOpen)
        return;
    AfxFreeResources();
    wxTheApp->OnExit();
    wxEntryCleanup();
    g_bToolkitOpen = false;
}

void AfxPostToWindowThread(std::function<void()> work)
{
    // The toolkit queues calls from any thread and wakes its loop.
    if (g_bToolkitOpen && wxTheApp != nullptr && work)
        wxTheApp->CallAfter(std::move(work));
}

int AfxWinMain(int argc, char** argv)
{
    AfxSetCommandLine(argc, argv);
    if (!AfxWinInit(argc, argv))
        return 1;
    int nExitCode = 0;
    if (CWinApp* pApp = AfxGetApp())
    {
        // When InitInstance returns FALSE the loop is skipped, but ExitInstance still runs and
        // gives the exit code.
        if (pApp->InitInstance())
            wxTheApp->OnRun();
        nExitCode = pApp->ExitInstance();
    }
    AfxWinTerm();
    return nExitCode;
}

bool AfxHandlingUserInput()
{
    // GTK hands out a copy that must be freed, so the type is read first. It is null outside event
    // handling, as in a timer.
    GdkEvent* pEvent = gtk_get_current_event();
    if (pEvent == nullptr)
        return false;
    const GdkEventType type = gdk_event_get_event_type(pEvent);
    gdk_event_free(pEvent);
    return type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE || type == GDK_KEY_PRESS ||
           type == GDK_KEY_RELEASE || type == GDK_TOUCH_END;
}

void AfxIterateToolkit()
{
    // FALSE means do not wait; the loop ends at the first pass that finds nothing ready.
    while (g_main_context_iteration(nullptr, FALSE))
    {
    }
}
