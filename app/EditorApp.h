// The application: opens the main dialog and ends when it closes.
#pragma once

#include "platform/Platform.h"

class CEditorApp : public CWinApp
{
public:
    CEditorApp();
    ~CEditorApp() override;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CEditorApp theApp;
