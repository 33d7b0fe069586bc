// Everything the application's classes need from the desktop layer.
#pragma once

#include "platform/Controls.h"
#include "platform/DropFiles.h"
#include "platform/FileDialog.h"
#include "platform/Menu.h"
#include "platform/MessageMap.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "platform/Types.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"
