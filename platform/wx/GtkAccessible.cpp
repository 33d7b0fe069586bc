// What screen readers read of the windows the layer draws itself, for which the toolkit exposes
// nothing of its own. The map lists as assistive technology reads them, as it reads a native
// combo box: the list as the combo box's one child, the maps as the list's items, made only when
// asked for, so a list of 100,000 names costs nothing until a reader walks it; the chosen map as
// the selected item, in both; a change of it announced. The lists the layer draws as tables whose
// cells are made when a reader asks, the rows chosen read as selected. A window that draws its
// own picture names it, and holds the part with the focus as its child.
#include "platform/Accessible.h"
#include "platform/wx/Toolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace
{
struct MapItemAccessible
{
    AtkObject parent;
    CMapComboBox* pCombo; // null once the item or its list is gone
    int nIndex;
};
struct MapItemAccessibleClass
{
    AtkObjectClass parent;
};

struct MapListAccessible
{
    AtkObject parent;
    CMapComboBox* pCombo;
    std::unordered_map<int, AtkObject*>* pItems; // items made so far, each holding a reference
};
struct MapListAccessibleClass
{
    AtkObjectClass parent;
};

// What the combo box's accessible object knows beyond the toolkit's: kept on the object.
struct MapComboData
{
    CMapComboBox* pCombo;
    AtkObject* pList;
};

GType MapItemAccessibleType();
GType MapListAccessibleType();

GQuark MapComboQuark()
{
    static const GQuark s_quark = g_quark_from_static_string("quillmere-map-combo");
    return s_quark;
}

MapComboData* MapComboDataOf(gpointer pObject)
{
    return static_cast<MapComboData*>(g_object_get_qdata(G_OBJECT(pObject), MapComboQuark()));
}

// Items kept made at most; a reader walking a long list makes many, and gets new ones later:
// 1,024 are some eighty pages of the dropped list (12 rows of its 150 dialog units).
constexpr size_t MAX_KEPT_ITEMS = 1024;

AtkObject* ItemOf(MapListAccessible* pList, int nIndex)
{
    if (pList->pCombo == nullptr || nIndex < 0 || nIndex >= pList->pCombo->GetCount())
        return nullptr;
    auto& items = *pList->pItems;
    if (auto it = items.find(nIndex); it != items.end())
        return it->second;
    if (items.size() >= MAX_KEPT_ITEMS)
    {
        for (auto& [nKept, pItem] : items)
            g_object_unref(pItem);
        items.clear();
    }
    auto* pItem = static_cast<MapItemAccessible*>(g_object_new(MapItemAccessibleType(), nullptr));
    pItem->pCombo = pList->pCombo;
    pItem->nIndex = nIndex;
    AtkObject* pObject = ATK_OBJECT(pItem);
    pObject->role = ATK_ROLE_LIST_ITEM;
    atk_object_set_parent(pObject, ATK_OBJECT(pList));
    items[nIndex] = pObject;
    return pObject;
}

// Items made for the names before a change name nothing any more.
void ForgetItems(MapListAccessible* pList)
{
    for (auto& [nIndex, pItem] : *pList->pItems)
    {
        reinterpret_cast<MapItemAccessible*>(pItem)->pCombo = nullptr;
        atk_object_notify_state_change(pItem, ATK_STATE_DEFUNCT, TRUE);
        g_object_unref(pItem);
    }
    pList->pItems->clear();
}

// The item interface ------------------------------------------------------------------------

const gchar* MapItemGetName(AtkObject* pObject)
{
    auto* pItem = reinterpret_cast<MapItemAccessible*>(pObject);
    if (pItem->pCombo == nullptr || pItem->nIndex >= pItem->pCombo->GetCount())
        return "";
    // Kept on the object, which returns it without handing it over.
    const std::string strName(pItem->pCombo->ItemUtf8(pItem->nIndex));
    g_object_set_data_full(G_OBJECT(pObject), "quillmere-name", g_strdup(strName.c_str()), g_free);
    return static_cast<const gchar*>(g_object_get_data(G_OBJECT(pObject), "quillmere-name"));
}

gint MapItemGetIndexInParent(AtkObject* pObject)
{
    return reinterpret_cast<MapItemAccessible*>(pObject)->nIndex;
}

AtkStateSet* MapItemRefStateSet(AtkObject* pObject)
{
    auto* pItem = reinterpret_cast<MapItemAccessible*>(pObject);
    AtkStateSet* pStates = atk_state_set_new();
    if (pItem->pCombo == nullptr)
    {
        atk_state_set_add_state(pStates, ATK_STATE_DEFUNCT);
        return pStates;
    }
    for (AtkStateType state :
         {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SELECTABLE, ATK_STATE_VISIBLE})
        atk_state_set_add_state(pStates, state);
    if (pItem->pCombo->IsPopupShown())
        atk_state_set_add_state(pStates, ATK_STATE_SHOWING);
    if (pItem->pCombo->GetCurSel() == pItem->nIndex)
    {
        atk_state_set_add_state(pStates, ATK_STATE_SELECTED);
        atk_state_set_add_state(pStates, ATK_STATE_FOCUSED);
    }
    return pStates;
}

void MapItemClassInit(gpointer pClass, gpointer)
{
    auto* pAtk = ATK_OBJECT_CLASS(pClass);
    pAtk->get_name = MapItemGetName;
    pAtk->get_index_in_parent = MapItemGetIndexInParent;
    pAtk->ref_state_set = MapItemRefStateSet;
}

// The selection, alike in the combo box and its list --------------------------------------

CMapComboBox* ComboOfSelection(AtkSelection* pSelection)
{
    if (MapComboData* pData = MapComboDataOf(pSelection))
        return pData->pCombo;
    return reinterpret_cast<MapListAccessible*>(pSelection)->pCombo;
}

MapListAccessible* ListOfSelection(AtkSelection* pSelection)
{
    if (MapComboData* pData = MapComboDataOf(pSelection))
        return reinterpret_cast<MapListAccessible*>(pData->pList);
    return reinterpret_cast<MapListAccessible*>(pSelection);
}

gboolean MapSelectionAdd(AtkSelection* pSelection, gint i)
{
    CMapComboBox* pCombo = ComboOfSelection(pSelection);
    if (pCombo == nullptr || i < 0 || i >= pCombo->GetCount())
        return FALSE;
    // As if the user chose it: the dialog hears of the change.
    pCombo->SelectByUser(i, false);
    return TRUE;
}

gboolean MapSelectionClear(AtkSelection*)
{
    return FALSE; // a drop-down list always keeps the map chosen
}

AtkObject* MapSelectionRef(AtkSelection* pSelection, gint i)
{
    CMapComboBox* pCombo = ComboOfSelection(pSelection);
    if (pCombo == nullptr || i != 0 || pCombo->GetCurSel() < 0)
        return nullptr;
    AtkObject* pItem = ItemOf(ListOfSelection(pSelection), pCombo->GetCurSel());
    return pItem != nullptr ? ATK_OBJECT(g_object_ref(pItem)) : nullptr;
}

gint MapSelectionCount(AtkSelection* pSelection)
{
    CMapComboBox* pCombo = ComboOfSelection(pSelection);
    return pCombo != nullptr && pCombo->GetCurSel() >= 0 ? 1 : 0;
}

gboolean MapSelectionIsSelected(AtkSelection* pSelection, gint i)
{
    CMapComboBox* pCombo = ComboOfSelection(pSelection);
    return pCombo != nullptr && i >= 0 && pCombo->GetCurSel() == i ? TRUE : FALSE;
}

void MapSelectionInit(gpointer pInterface, gpointer)
{
    auto* pSelection = static_cast<AtkSelectionIface*>(pInterface);
    pSelection->add_selection = MapSelectionAdd;
    pSelection->clear_selection = MapSelectionClear;
    pSelection->ref_selection = MapSelectionRef;
    pSelection->get_selection_count = MapSelectionCount;
    pSelection->is_child_selected = MapSelectionIsSelected;
}

// The list ----------------------------------------------------------------------------------

gint MapListGetNChildren(AtkObject* pObject)
{
    CMapComboBox* pCombo = reinterpret_cast<MapListAccessible*>(pObject)->pCombo;
    return pCombo != nullptr ? pCombo->GetCount() : 0;
}

AtkObject* MapListRefChild(AtkObject* pObject, gint i)
{
    AtkObject* pItem = ItemOf(reinterpret_cast<MapListAccessible*>(pObject), i);
    return pItem != nullptr ? ATK_OBJECT(g_object_ref(pItem)) : nullptr;
}

gint MapListGetIndexInParent(AtkObject*)
{
    return 0;
}

AtkStateSet* MapListRefStateSet(AtkObject* pObject)
{
    CMapComboBox* pCombo = reinterpret_cast<MapListAccessible*>(pObject)->pCombo;
    AtkStateSet* pStates = atk_state_set_new();
    if (pCombo == nullptr)
    {
        atk_state_set_add_state(pStates, ATK_STATE_DEFUNCT);
        return pStates;
    }
    // Readers must not walk a list of this size by themselves.
    for (AtkStateType state :
         {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_MANAGES_DESCENDANTS, ATK_STATE_VISIBLE})
        atk_state_set_add_state(pStates, state);
    if (pCombo->IsPopupShown())
        atk_state_set_add_state(pStates, ATK_STATE_SHOWING);
    return pStates;
}

void MapListInit(GTypeInstance* pInstance, gpointer)
{
    reinterpret_cast<MapListAccessible*>(pInstance)->pItems =
        new std::unordered_map<int, AtkObject*>();
}

gpointer g_pMapListParentClass = nullptr;

void MapListFinalize(GObject* pObject)
{
    auto* pList = reinterpret_cast<MapListAccessible*>(pObject);
    ForgetItems(pList);
    delete pList->pItems;
    G_OBJECT_CLASS(g_pMapListParentClass)->finalize(pObject);
}

void MapListClassInit(gpointer pClass, gpointer)
{
    g_pMapListParentClass = g_type_class_peek_parent(pClass);
    G_OBJECT_CLASS(pClass)->finalize = MapListFinalize;
    auto* pAtk = ATK_OBJECT_CLASS(pClass);
    pAtk->get_n_children = MapListGetNChildren;
    pAtk->ref_child = MapListRefChild;
    pAtk->get_index_in_parent = MapListGetIndexInParent;
    pAtk->ref_state_set = MapListRefStateSet;
}

template <typename Instance, typename Class>
GType RegisterType(const char* pszName, GClassInitFunc classInit, GInstanceInitFunc instanceInit,
                   bool bSelection)
{
    const GTypeInfo info = {sizeof(Class), nullptr,          nullptr, classInit,    nullptr,
                            nullptr,       sizeof(Instance), 0,       instanceInit, nullptr};
    const GType type = g_type_register_static(ATK_TYPE_OBJECT, pszName, &info, GTypeFlags(0));
    if (bSelection)
    {
        const GInterfaceInfo selection = {MapSelectionInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_SELECTION, &selection);
    }
    return type;
}

GType MapItemAccessibleType()
{
    static const GType s_type = RegisterType<MapItemAccessible, MapItemAccessibleClass>(
        "QuillmereMapItemAccessible", MapItemClassInit, nullptr, false);
    return s_type;
}

GType MapListAccessibleType()
{
    static const GType s_type = RegisterType<MapListAccessible, MapListAccessibleClass>(
        "QuillmereMapListAccessible", MapListClassInit, MapListInit, true);
    return s_type;
}

// The combo box -----------------------------------------------------------------------------
// The toolkit has made the combo box's widget an accessible object of its own kind, which knows
// its place, focus and extents; the object is moved to a kind derived from that one, which adds
// the list as its child and the selection. The derived kind adds no data to the object, so the
// object stays as it is.

AtkObjectClass* ParentClassOf(AtkObject* pObject)
{
    return ATK_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(pObject)));
}

gint MapComboGetNChildren(AtkObject* pObject)
{
    return MapComboDataOf(pObject) != nullptr ? 1 : 0;
}

AtkObject* MapComboRefChild(AtkObject* pObject, gint i)
{
    MapComboData* pData = MapComboDataOf(pObject);
    return i == 0 && pData != nullptr ? ATK_OBJECT(g_object_ref(pData->pList)) : nullptr;
}

AtkStateSet* MapComboRefStateSet(AtkObject* pObject)
{
    AtkStateSet* pStates = ParentClassOf(pObject)->ref_state_set(pObject);
    MapComboData* pData = MapComboDataOf(pObject);
    if (pData != nullptr && pData->pCombo != nullptr)
    {
        atk_state_set_add_state(pStates, ATK_STATE_EXPANDABLE);
        if (pData->pCombo->IsPopupShown())
            atk_state_set_add_state(pStates, ATK_STATE_EXPANDED);
    }
    return pStates;
}

void MapComboClassInit(gpointer pClass, gpointer)
{
    auto* pAtk = ATK_OBJECT_CLASS(pClass);
    pAtk->get_n_children = MapComboGetNChildren;
    pAtk->ref_child = MapComboRefChild;
    pAtk->ref_state_set = MapComboRefStateSet;
}

// A kind derived from the toolkit's kind of an object, made once per toolkit kind and prefix.
GType DerivedAccessibleType(GType parent, const char* pszPrefix, GClassInitFunc classInit,
                            bool bSelection, GInterfaceInitFunc tableInit = nullptr)
{
    static std::unordered_map<std::string, GType> s_types;
    const std::string strName = std::string(pszPrefix) + g_type_name(parent);
    if (auto it = s_types.find(strName); it != s_types.end())
        return it->second;
    GTypeQuery query{};
    g_type_query(parent, &query);
    const GTypeInfo info = {
        static_cast<guint16>(query.class_size),    nullptr, nullptr, classInit, nullptr, nullptr,
        static_cast<guint16>(query.instance_size), 0,       nullptr, nullptr};
    const GType type = g_type_register_static(parent, strName.c_str(), &info, GTypeFlags(0));
    if (bSelection)
    {
        const GInterfaceInfo selection = {MapSelectionInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_SELECTION, &selection);
    }
    if (tableInit != nullptr)
    {
        const GInterfaceInfo table = {tableInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_TABLE, &table);
    }
    s_types[strName] = type;
    return type;
}

// Moves the toolkit's object to a derived kind, which adds no data, so the object stays as it is.
void MoveToType(AtkObject* pObject, GType type)
{
    GTypeClass* pPrevious = reinterpret_cast<GTypeInstance*>(pObject)->g_class;
    reinterpret_cast<GTypeInstance*>(pObject)->g_class =
        static_cast<GTypeClass*>(g_type_class_ref(type));
    g_type_class_unref(pPrevious);
}

void FreeMapComboData(gpointer pData)
{
    auto* pCombo = static_cast<MapComboData*>(pData);
    auto* pList = reinterpret_cast<MapListAccessible*>(pCombo->pList);
    ForgetItems(pList);
    pList->pCombo = nullptr;
    g_object_unref(pCombo->pList);
    delete pCombo;
}

MapComboData* ComboDataOfWindow(wxWindow* pWindow)
{
    GtkWidget* pWidget = pWindow->m_widget;
    return pWidget != nullptr ? MapComboDataOf(gtk_widget_get_accessible(pWidget)) : nullptr;
}

void MakeComboAccessible(CMapComboBox* pCombo, const wxString& strName)
{
    GtkWidget* pWidget = pCombo->m_widget;
    if (pWidget == nullptr)
        return;
    AtkObject* pObject = gtk_widget_get_accessible(pWidget);
    if (MapComboDataOf(pObject) == nullptr)
    {
        MoveToType(pObject, DerivedAccessibleType(G_OBJECT_TYPE(pObject), "QuillmereMapCombo",
                                                  MapComboClassInit, true));

        auto* pList =
            static_cast<MapListAccessible*>(g_object_new(MapListAccessibleType(), nullptr));
        pList->pCombo = pCombo;
        AtkObject* pListObject = ATK_OBJECT(pList);
        pListObject->role = ATK_ROLE_LIST;
        atk_object_set_parent(pListObject, pObject);
        g_object_set_qdata_full(G_OBJECT(pObject), MapComboQuark(),
                                new MapComboData{pCombo, pListObject}, FreeMapComboData);
    }
    if (!strName.empty())
    {
        atk_object_set_name(pObject, strName.utf8_str());
        atk_object_set_name(MapComboDataOf(pObject)->pList, strName.utf8_str());
    }
    atk_object_set_role(pObject, ATK_ROLE_COMBO_BOX);
}

// Live regions ------------------------------------------------------------------------------
// A label whose text changes as the user works (a count of matches): the toolkit's object, moved
// to a kind that carries the attributes a reader looks for in a live region, as web pages expose
// theirs. The label's own text-changed and name-changed signals then are the announcements.

GQuark LiveQuark()
{
    static const GQuark s_quark = g_quark_from_static_string("quillmere-live");
    return s_quark;
}

const char* LiveWord(LiveSetting setting)
{
    switch (setting)
    {
    case LiveSetting::Polite:
        return "polite";
    case LiveSetting::Assertive:
        return "assertive";
    case LiveSetting::Off:
        break;
    }
    return "off";
}

AtkAttributeSet* AddAttribute(AtkAttributeSet* pSet, const char* pszName, const char* pszValue)
{
    auto* pAttribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    pAttribute->name = g_strdup(pszName);
    pAttribute->value = g_strdup(pszValue);
    return g_slist_prepend(pSet, pAttribute);
}

AtkAttributeSet* LiveGetAttributes(AtkObject* pObject)
{
    AtkObjectClass* pParent = ParentClassOf(pObject);
    AtkAttributeSet* pSet =
        pParent->get_attributes != nullptr ? pParent->get_attributes(pObject) : nullptr;
    // Stored one up, so that an object made live and then turned off keeps its kind.
    const int nStored = GPOINTER_TO_INT(g_object_get_qdata(G_OBJECT(pObject), LiveQuark()));
    const auto setting = static_cast<LiveSetting>(nStored - 1);
    if (nStored == 0 || setting == LiveSetting::Off)
        return pSet;
    // The label is the region itself, and read whole whatever part of it changed.
    for (const char* pszName : {"live", "container-live"})
        pSet = AddAttribute(pSet, pszName, LiveWord(setting));
    for (const char* pszName : {"atomic", "container-atomic"})
        pSet = AddAttribute(pSet, pszName, "true");
    for (const char* pszName : {"relevant", "container-relevant"})
        pSet = AddAttribute(pSet, pszName, "additions text");
    return pSet;
}

void LiveClassInit(gpointer pClass, gpointer)
{
    ATK_OBJECT_CLASS(pClass)->get_attributes = LiveGetAttributes;
}

// The virtual list --------------------------------------------------------------------------
// The toolkit's object of the widget that takes the list's keys, moved to a kind that is a table
// whose cells are made only when a reader asks for them, as the map lists' items are.

struct ListCellAccessible
{
    AtkObject parent;
    CVirtualListView* pList; // null once the cell or its list is gone
    int nRow;
    int nCol;
};
struct ListCellAccessibleClass
{
    AtkObjectClass parent;
};

struct ListTableData
{
    CVirtualListView* pList;
    std::unordered_map<int, AtkObject*> cells;   // made so far, by index, each holding a reference
    std::unordered_map<int, AtkObject*> headers; // the column headings made so far, by column
};

GQuark ListTableQuark()
{
    static const GQuark s_quark = g_quark_from_static_string("quillmere-virtual-list");
    return s_quark;
}

ListTableData* ListTableDataOf(gpointer pObject)
{
    return static_cast<ListTableData*>(g_object_get_qdata(G_OBJECT(pObject), ListTableQuark()));
}

CVirtualListView* ListOfTable(gpointer pObject)
{
    const ListTableData* pData = ListTableDataOf(pObject);
    return pData != nullptr ? pData->pList : nullptr;
}

int ColumnsOf(const CVirtualListView* pList)
{
    return pList != nullptr ? std::max(1, pList->ColumnCount()) : 1;
}

const gchar* ListCellGetName(AtkObject* pObject)
{
    auto* pCell = reinterpret_cast<ListCellAccessible*>(pObject);
    if (pCell->pList == nullptr || pCell->nRow >= pCell->pList->Count())
        return "";
    const std::string strName =
        wxString(pCell->pList->CellText(pCell->nRow, pCell->nCol)).utf8_string();
    g_object_set_data_full(G_OBJECT(pObject), "quillmere-name", g_strdup(strName.c_str()), g_free);
    return static_cast<const gchar*>(g_object_get_data(G_OBJECT(pObject), "quillmere-name"));
}

gint ListCellGetIndexInParent(AtkObject* pObject)
{
    auto* pCell = reinterpret_cast<ListCellAccessible*>(pObject);
    return pCell->nRow * ColumnsOf(pCell->pList) + pCell->nCol;
}

AtkStateSet* ListCellRefStateSet(AtkObject* pObject)
{
    auto* pCell = reinterpret_cast<ListCellAccessible*>(pObject);
    AtkStateSet* pStates = atk_state_set_new();
    if (pCell->pList == nullptr)
    {
        atk_state_set_add_state(pStates, ATK_STATE_DEFUNCT);
        return pStates;
    }
    for (AtkStateType state :
         {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SELECTABLE, ATK_STATE_VISIBLE})
        atk_state_set_add_state(pStates, state);
    if (pCell->pList->IsVisible(static_cast<size_t>(pCell->nRow)))
        atk_state_set_add_state(pStates, ATK_STATE_SHOWING);
    if (pCell->pList->IsRowChosen(pCell->nRow))
        atk_state_set_add_state(pStates, ATK_STATE_SELECTED);
    return pStates;
}

// A part of a window, given in its client coordinates, where a reader asks for it: on the screen
// or in the top-level window.
void SetExtents(wxWindow* pWindow, const wxRect& rect, AtkCoordType coords, gint* px, gint* py,
                gint* pcx, gint* pcy)
{
    wxPoint at = pWindow->ClientToScreen(rect.GetTopLeft());
    if (coords == ATK_XY_WINDOW)
        at -= wxGetTopLevelParent(pWindow)->GetScreenPosition();
    *px = at.x;
    *py = at.y;
    *pcx = rect.width;
    *pcy = rect.height;
}

// Where the cell is drawn, so that a reader can show it or click it; nothing while out of view.
void ListCellGetExtents(AtkComponent* pComponent, gint* px, gint* py, gint* pcx, gint* pcy,
                        AtkCoordType coords)
{
    const auto* pCell = reinterpret_cast<ListCellAccessible*>(pComponent);
    *px = *py = -1;
    *pcx = *pcy = 0;
    if (pCell->pList == nullptr)
        return;
    const wxRect rect = pCell->pList->CellRect(pCell->nRow, pCell->nCol);
    if (rect.IsEmpty())
        return;
    SetExtents(pCell->pList, rect, coords, px, py, pcx, pcy);
}

void ListCellComponentInit(gpointer pInterface, gpointer)
{
    static_cast<AtkComponentIface*>(pInterface)->get_extents = ListCellGetExtents;
}

void ListCellClassInit(gpointer pClass, gpointer)
{
    auto* pAtk = ATK_OBJECT_CLASS(pClass);
    pAtk->get_name = ListCellGetName;
    pAtk->get_index_in_parent = ListCellGetIndexInParent;
    pAtk->ref_state_set = ListCellRefStateSet;
}

GType ListCellAccessibleType()
{
    static const GType s_type = []
    {
        const GType type = RegisterType<ListCellAccessible, ListCellAccessibleClass>(
            "QuillmereListCellAccessible", ListCellClassInit, nullptr, false);
        const GInterfaceInfo component = {ListCellComponentInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
        return type;
    }();
    return s_type;
}

void ForgetCells(ListTableData* pData)
{
    for (auto& [nIndex, pCell] : pData->cells)
    {
        reinterpret_cast<ListCellAccessible*>(pCell)->pList = nullptr;
        atk_object_notify_state_change(pCell, ATK_STATE_DEFUNCT, TRUE);
        g_object_unref(pCell);
    }
    pData->cells.clear();
}

AtkObject* CellOf(AtkObject* pTable, int nRow, int nCol)
{
    ListTableData* pData = ListTableDataOf(pTable);
    if (pData == nullptr || pData->pList == nullptr || nRow < 0 || nRow >= pData->pList->Count() ||
        nCol < 0 || nCol >= ColumnsOf(pData->pList))
        return nullptr;
    const int nIndex = nRow * ColumnsOf(pData->pList) + nCol;
    if (auto it = pData->cells.find(nIndex); it != pData->cells.end())
        return it->second;
    if (pData->cells.size() >= MAX_KEPT_ITEMS)
        ForgetCells(pData);
    auto* pCell = static_cast<ListCellAccessible*>(g_object_new(ListCellAccessibleType(), nullptr));
    pCell->pList = pData->pList;
    pCell->nRow = nRow;
    pCell->nCol = nCol;
    AtkObject* pObject = ATK_OBJECT(pCell);
    pObject->role = ATK_ROLE_TABLE_CELL;
    atk_object_set_parent(pObject, pTable);
    pData->cells[nIndex] = pObject;
    return pObject;
}

AtkObject* RefCell(AtkObject* pTable, int nRow, int nCol)
{
    AtkObject* pCell = CellOf(pTable, nRow, nCol);
    return pCell != nullptr ? ATK_OBJECT(g_object_ref(pCell)) : nullptr;
}

gint ListTableGetNChildren(AtkObject* pObject)
{
    const CVirtualListView* pList = ListOfTable(pObject);
    return pList != nullptr ? pList->Count() * ColumnsOf(pList) : 0;
}

AtkObject* ListTableRefChild(AtkObject* pObject, gint i)
{
    const int nColumns = ColumnsOf(ListOfTable(pObject));
    return i >= 0 ? RefCell(pObject, i / nColumns, i % nColumns) : nullptr;
}

AtkStateSet* ListTableRefStateSet(AtkObject* pObject)
{
    AtkStateSet* pStates = ParentClassOf(pObject)->ref_state_set(pObject);
    // Readers must not walk a table of this size by themselves.
    atk_state_set_add_state(pStates, ATK_STATE_MANAGES_DESCENDANTS);
    if (const CVirtualListView* pList = ListOfTable(pObject);
        pList != nullptr && pList->IsMultiple())
        atk_state_set_add_state(pStates, ATK_STATE_MULTISELECTABLE);
    return pStates;
}

void ListTableClassInit(gpointer pClass, gpointer)
{
    auto* pAtk = ATK_OBJECT_CLASS(pClass);
    pAtk->get_n_children = ListTableGetNChildren;
    pAtk->ref_child = ListTableRefChild;
    pAtk->ref_state_set = ListTableRefStateSet;
}

AtkObject* TableRefAt(AtkTable* pTable, gint nRow, gint nCol)
{
    return RefCell(ATK_OBJECT(pTable), nRow, nCol);
}

gint TableGetIndexAt(AtkTable* pTable, gint nRow, gint nCol)
{
    return nRow * ColumnsOf(ListOfTable(pTable)) + nCol;
}

gint TableGetColumnAtIndex(AtkTable* pTable, gint nIndex)
{
    return nIndex % ColumnsOf(ListOfTable(pTable));
}

gint TableGetRowAtIndex(AtkTable* pTable, gint nIndex)
{
    return nIndex / ColumnsOf(ListOfTable(pTable));
}

gint TableGetNColumns(AtkTable* pTable)
{
    const CVirtualListView* pList = ListOfTable(pTable);
    return pList != nullptr ? pList->ColumnCount() : 0;
}

gint TableGetNRows(AtkTable* pTable)
{
    const CVirtualListView* pList = ListOfTable(pTable);
    return pList != nullptr ? pList->Count() : 0;
}

const gchar* TableGetColumnDescription(AtkTable* pTable, gint nCol)
{
    const CVirtualListView* pList = ListOfTable(pTable);
    if (pList == nullptr)
        return nullptr;
    const std::string strHeading = wxString(pList->ColumnHeading(nCol)).utf8_string();
    const std::string strKey = "quillmere-heading-" + std::to_string(nCol);
    g_object_set_data_full(G_OBJECT(pTable), strKey.c_str(), g_strdup(strHeading.c_str()), g_free);
    return static_cast<const gchar*>(g_object_get_data(G_OBJECT(pTable), strKey.c_str()));
}

AtkObject* TableGetColumnHeader(AtkTable* pTable, gint nCol)
{
    ListTableData* pData = ListTableDataOf(pTable);
    if (pData == nullptr || pData->pList == nullptr || nCol < 0 ||
        nCol >= pData->pList->ColumnCount())
        return nullptr;
    AtkObject*& pHeader = pData->headers[nCol];
    if (pHeader == nullptr)
    {
        pHeader = ATK_OBJECT(g_object_new(ATK_TYPE_OBJECT, nullptr));
        atk_object_set_role(pHeader, ATK_ROLE_COLUMN_HEADER);
        atk_object_set_parent(pHeader, ATK_OBJECT(pTable));
    }
    // Named anew each time: a heading may change.
    atk_object_set_name(pHeader, wxString(pData->pList->ColumnHeading(nCol)).utf8_str());
    return pHeader;
}

gboolean TableIsRowSelected(AtkTable* pTable, gint nRow)
{
    const CVirtualListView* pList = ListOfTable(pTable);
    return pList != nullptr && pList->IsRowChosen(nRow) ? TRUE : FALSE;
}

gint TableGetSelectedRows(AtkTable* pTable, gint** ppRows)
{
    const CVirtualListView* pList = ListOfTable(pTable);
    if (pList == nullptr)
        return 0;
    const std::vector<int> rows = pList->ChosenRows();
    if (ppRows != nullptr && !rows.empty())
    {
        *ppRows = g_new(gint, rows.size());
        std::copy(rows.begin(), rows.end(), *ppRows);
    }
    return static_cast<gint>(rows.size());
}

void ListTableInterfaceInit(gpointer pInterface, gpointer)
{
    auto* pTable = static_cast<AtkTableIface*>(pInterface);
    pTable->ref_at = TableRefAt;
    pTable->get_index_at = TableGetIndexAt;
    pTable->get_column_at_index = TableGetColumnAtIndex;
    pTable->get_row_at_index = TableGetRowAtIndex;
    pTable->get_n_columns = TableGetNColumns;
    pTable->get_n_rows = TableGetNRows;
    pTable->get_column_description = TableGetColumnDescription;
    pTable->get_column_header = TableGetColumnHeader;
    pTable->is_row_selected = TableIsRowSelected;
    pTable->get_selected_rows = TableGetSelectedRows;
}

void FreeListTableData(gpointer pData)
{
    auto* pTable = static_cast<ListTableData*>(pData);
    ForgetCells(pTable);
    for (auto& [nCol, pHeader] : pTable->headers)
        g_object_unref(pHeader);
    delete pTable;
}

AtkObject* TableObjectOf(CVirtualListView* pList)
{
    GtkWidget* pWidget = pList->m_wxwindow != nullptr ? pList->m_wxwindow : pList->m_widget;
    return pWidget != nullptr ? gtk_widget_get_accessible(pWidget) : nullptr;
}

ListTableData* ListDataOfWindow(CVirtualListView* pList)
{
    AtkObject* pObject = TableObjectOf(pList);
    return pObject != nullptr ? ListTableDataOf(pObject) : nullptr;
}

// The picture -------------------------------------------------------------------------------
// The object of the widget that takes the window's keys is named as the picture and holds the
// focused part as its child, after any of the toolkit's. A part named anew is a new object, so
// that a reader hears a new focus rather than a changed name.

struct PicturePartAccessible
{
    AtkObject parent;
    wxWindow* pWindow; // null once the part or its window is gone
    RECT rect;         // in the window's client area
};
struct PicturePartAccessibleClass
{
    AtkObjectClass parent;
};

struct PictureData
{
    AtkObject* pPart; // null for none
    std::string strPart;
};

GQuark PictureQuark()
{
    static const GQuark s_quark = g_quark_from_static_string("quillmere-picture");
    return s_quark;
}

PictureData* PictureDataOf(gpointer pObject)
{
    return static_cast<PictureData*>(g_object_get_qdata(G_OBJECT(pObject), PictureQuark()));
}

gint ToolkitChildCount(AtkObject* pObject)
{
    return ParentClassOf(pObject)->get_n_children != nullptr
               ? ParentClassOf(pObject)->get_n_children(pObject)
               : 0;
}

// A window that draws its picture has no controls and takes the keys itself while it is the
// active window; the toolkit then gives the focus to no widget of it.
bool HasKeyboardFocus(wxWindow* pWindow)
{
    auto* pTop = pWindow != nullptr ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(pWindow))
                                    : nullptr;
    return pTop != nullptr && pTop->IsActive();
}

AtkStateSet* PicturePartRefStateSet(AtkObject* pObject)
{
    wxWindow* pWindow = reinterpret_cast<PicturePartAccessible*>(pObject)->pWindow;
    AtkStateSet* pStates = atk_state_set_new();
    if (pWindow == nullptr)
    {
        atk_state_set_add_state(pStates, ATK_STATE_DEFUNCT);
        return pStates;
    }
    for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_FOCUSABLE,
                               ATK_STATE_VISIBLE, ATK_STATE_SHOWING})
        atk_state_set_add_state(pStates, state);
    if (HasKeyboardFocus(pWindow))
        atk_state_set_add_state(pStates, ATK_STATE_FOCUSED);
    return pStates;
}

gint PicturePartGetIndexInParent(AtkObject* pObject)
{
    AtkObject* pParent = atk_object_get_parent(pObject);
    return pParent != nullptr ? ToolkitChildCount(pParent) : -1;
}

// Where the part is, for readers that follow the focus on screen (magnifiers, a click on it).
void PicturePartGetExtents(AtkComponent* pComponent, gint* px, gint* py, gint* pcx, gint* pcy,
                           AtkCoordType coords)
{
    const auto* pPart = reinterpret_cast<PicturePartAccessible*>(pComponent);
    *px = *py = *pcx = *pcy = 0;
    if (pPart->pWindow == nullptr)
        return;
    SetExtents(pPart->pWindow,
               wxRect(wxPoint(pPart->rect.left, pPart->rect.top),
                      wxPoint(pPart->rect.right - 1, pPart->rect.bottom - 1)),
               coords, px, py, pcx, pcy);
}

void PicturePartComponentInit(gpointer pInterface, gpointer)
{
    static_cast<AtkComponentIface*>(pInterface)->get_extents = PicturePartGetExtents;
}

void PicturePartClassInit(gpointer pClass, gpointer)
{
    auto* pAtk = ATK_OBJECT_CLASS(pClass);
    pAtk->ref_state_set = PicturePartRefStateSet;
    pAtk->get_index_in_parent = PicturePartGetIndexInParent;
}

GType PicturePartAccessibleType()
{
    static const GType s_type = []
    {
        const GType type = RegisterType<PicturePartAccessible, PicturePartAccessibleClass>(
            "QuillmerePicturePartAccessible", PicturePartClassInit, nullptr, false);
        const GInterfaceInfo component = {PicturePartComponentInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
        return type;
    }();
    return s_type;
}

gint PictureGetNChildren(AtkObject* pObject)
{
    const PictureData* pData = PictureDataOf(pObject);
    return ToolkitChildCount(pObject) + (pData != nullptr && pData->pPart != nullptr ? 1 : 0);
}

AtkObject* PictureRefChild(AtkObject* pObject, gint i)
{
    const gint nToolkit = ToolkitChildCount(pObject);
    if (i < nToolkit)
        return ParentClassOf(pObject)->ref_child(pObject, i);
    const PictureData* pData = PictureDataOf(pObject);
    return i == nToolkit && pData != nullptr && pData->pPart != nullptr
               ? ATK_OBJECT(g_object_ref(pData->pPart))
               : nullptr;
}

void PictureClassInit(gpointer pClass, gpointer)
{
    auto* pAtk = ATK_OBJECT_CLASS(pClass);
    pAtk->get_n_children = PictureGetNChildren;
    pAtk->ref_child = PictureRefChild;
}

void ForgetPart(AtkObject* pPicture, PictureData* pData)
{
    if (pData->pPart == nullptr)
        return;
    AtkObject* pPart = std::exchange(pData->pPart, nullptr);
    reinterpret_cast<PicturePartAccessible*>(pPart)->pWindow = nullptr;
    atk_object_notify_state_change(pPart, ATK_STATE_DEFUNCT, TRUE);
    g_signal_emit_by_name(pPicture, "children-changed::remove", ToolkitChildCount(pPicture), pPart);
    g_object_unref(pPart);
}

void FreePictureData(gpointer pData)
{
    auto* pPicture = static_cast<PictureData*>(pData);
    if (pPicture->pPart != nullptr)
    {
        reinterpret_cast<PicturePartAccessible*>(pPicture->pPart)->pWindow = nullptr;
        g_object_unref(pPicture->pPart);
    }
    delete pPicture;
}

void AnnouncePart(AtkObject* pPart)
{
    atk_object_notify_state_change(pPart, ATK_STATE_FOCUSED, TRUE);
}

// The picture takes the keyboard (its window became the active one, or the focus came to it
// within the window): its focused part now has the focus, and is announced as a move of the
// focus mark is, after the picture itself.
gboolean OnPictureFocusIn(GtkWidget* pWidget, GdkEventFocus*, gpointer)
{
    AtkObject* pObject = gtk_widget_get_accessible(pWidget);
    if (const PictureData* pData = PictureDataOf(pObject);
        pData != nullptr && pData->pPart != nullptr)
        AnnouncePart(pData->pPart);
    return FALSE;
}

// The window goes; its object may outlive it in a reader's hands.
void OnPictureDestroy(GtkWidget* pWidget, gpointer)
{
    AtkObject* pObject = gtk_widget_get_accessible(pWidget);
    if (PictureData* pData = PictureDataOf(pObject))
    {
        ForgetPart(pObject, pData);
        pData->strPart.clear();
    }
}

// The widget that takes the window's keys: its drawing area, when it has one.
GtkWidget* KeyWidgetOf(wxWindow* pWindow)
{
    return pWindow->m_wxwindow != nullptr ? pWindow->m_wxwindow : pWindow->m_widget;
}
} // namespace

void AfxAccessibleDescribe(wxWindow* pWindow, const wxString& strName, AccessibleRole role)
{
    if (role == AccessibleRole::Text)
    {
        if (!strName.empty())
            atk_object_set_name(gtk_widget_get_accessible(pWindow->GetHandle()),
                                strName.utf8_str());
        return;
    }
    MakeComboAccessible(static_cast<CMapComboBox*>(pWindow), strName);
}

void AfxAccessibleSelectionChanged(CMapComboBox* pCombo, int nPrevious)
{
    MapComboData* pData = ComboDataOfWindow(pCombo);
    if (pData == nullptr)
        return;
    auto* pList = reinterpret_cast<MapListAccessible*>(pData->pList);
    if (auto it = pList->pItems->find(nPrevious); it != pList->pItems->end())
        atk_object_notify_state_change(it->second, ATK_STATE_SELECTED, FALSE);
    if (AtkObject* pItem = ItemOf(pList, pCombo->GetCurSel()))
        atk_object_notify_state_change(pItem, ATK_STATE_SELECTED, TRUE);
    g_signal_emit_by_name(pData->pList, "selection-changed");
    g_signal_emit_by_name(gtk_widget_get_accessible(pCombo->m_widget), "selection-changed");
}

void AfxAccessibleItemsChanged(CMapComboBox* pCombo)
{
    // Called for every name a long list is filled with: nothing to do until a reader asked.
    MapComboData* pData = ComboDataOfWindow(pCombo);
    if (pData == nullptr)
        return;
    auto* pList = reinterpret_cast<MapListAccessible*>(pData->pList);
    if (!pList->pItems->empty())
        ForgetItems(pList);
}

void AfxAccessibleDetach(CMapComboBox* pCombo)
{
    MapComboData* pData = ComboDataOfWindow(pCombo);
    if (pData == nullptr)
        return;
    auto* pList = reinterpret_cast<MapListAccessible*>(pData->pList);
    ForgetItems(pList);
    pList->pCombo = nullptr;
    pData->pCombo = nullptr;
}

void AfxAccessibleSetLive(wxWindow* pWindow, LiveSetting setting)
{
    GtkWidget* pWidget = pWindow != nullptr ? pWindow->m_widget : nullptr;
    if (pWidget == nullptr)
        return;
    AtkObject* pObject = gtk_widget_get_accessible(pWidget);
    if (g_object_get_qdata(G_OBJECT(pObject), LiveQuark()) == nullptr)
        MoveToType(pObject, DerivedAccessibleType(G_OBJECT_TYPE(pObject), "QuillmereLive",
                                                  LiveClassInit, false));
    g_object_set_qdata(G_OBJECT(pObject), LiveQuark(),
                       GINT_TO_POINTER(static_cast<int>(setting) + 1));
}

void AfxSetAccessiblePicture(CWnd* pWnd, const std::wstring& strName,
                             const std::wstring& strPartName, const RECT& rcPart)
{
    AfxWindow* pRecord = pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
    GtkWidget* pWidget = pRecord != nullptr ? KeyWidgetOf(pRecord->pWindow) : nullptr;
    if (pWidget == nullptr)
        return;
    AtkObject* pObject = gtk_widget_get_accessible(pWidget);
    PictureData* pData = PictureDataOf(pObject);
    if (pData == nullptr)
    {
        MoveToType(pObject, DerivedAccessibleType(G_OBJECT_TYPE(pObject), "QuillmerePicture",
                                                  PictureClassInit, false));
        pData = new PictureData{nullptr, {}};
        g_object_set_qdata_full(G_OBJECT(pObject), PictureQuark(), pData, FreePictureData);
        g_signal_connect(pWidget, "destroy", G_CALLBACK(OnPictureDestroy), nullptr);
        // After the toolkit's own handlers, which announce the window's drawing area.
        g_signal_connect_after(pWidget, "focus-in-event", G_CALLBACK(OnPictureFocusIn), nullptr);
        atk_object_set_role(pObject, ATK_ROLE_PANEL);
    }
    const std::string strUtf8Name = wxString(strName.c_str()).utf8_string();
    if (const char* pszOld = atk_object_get_name(pObject);
        pszOld == nullptr || strUtf8Name != pszOld)
        atk_object_set_name(pObject, strUtf8Name.c_str());
    const std::string strPart = wxString(strPartName.c_str()).utf8_string();
    if (pData->pPart != nullptr)
        reinterpret_cast<PicturePartAccessible*>(pData->pPart)->rect = rcPart;
    if (strPart == pData->strPart)
        return;
    ForgetPart(pObject, pData);
    pData->strPart = strPart;
    if (strPart.empty())
        return;
    auto* pPart =
        static_cast<PicturePartAccessible*>(g_object_new(PicturePartAccessibleType(), nullptr));
    pPart->pWindow = pRecord->pWindow;
    pPart->rect = rcPart;
    pData->pPart = ATK_OBJECT(pPart);
    atk_object_set_role(pData->pPart, ATK_ROLE_LIST_ITEM);
    atk_object_set_name(pData->pPart, strPart.c_str());
    atk_object_set_parent(pData->pPart, pObject);
    g_signal_emit_by_name(pObject, "children-changed::add", ToolkitChildCount(pObject),
                          pData->pPart);
    if (HasKeyboardFocus(pRecord->pWindow))
        AnnouncePart(pData->pPart);
}

void AfxAccessibleDescribeList(CVirtualListView* pList, const wxString& strName)
{
    AtkObject* pObject = TableObjectOf(pList);
    if (pObject == nullptr)
        return;
    if (ListTableDataOf(pObject) == nullptr)
    {
        MoveToType(pObject,
                   DerivedAccessibleType(G_OBJECT_TYPE(pObject), "QuillmereVirtualList",
                                         ListTableClassInit, false, ListTableInterfaceInit));
        g_object_set_qdata_full(G_OBJECT(pObject), ListTableQuark(),
                                new ListTableData{pList, {}, {}}, FreeListTableData);
    }
    if (!strName.empty())
        atk_object_set_name(pObject, strName.utf8_str());
    atk_object_set_role(pObject, ATK_ROLE_TABLE);
}

void AfxAccessibleListChanged(CVirtualListView* pList)
{
    // Called for every keystroke's matches: nothing to do until a reader asked.
    ListTableData* pData = ListDataOfWindow(pList);
    if (pData == nullptr || pData->cells.empty())
        return;
    ForgetCells(pData);
    g_signal_emit_by_name(TableObjectOf(pList), "model-changed");
}

void AfxAccessibleListSelectionChanged(CVirtualListView* pList)
{
    if (ListDataOfWindow(pList) == nullptr)
        return;
    AtkObject* pObject = TableObjectOf(pList);
    const int nRow = pList->CursorRow();
    if (nRow >= 0 && pList->IsRowChosen(nRow) && pList->HasFocus())
        if (AtkObject* pCell = CellOf(pObject, nRow, 0))
        {
            atk_object_notify_state_change(pCell, ATK_STATE_SELECTED, TRUE);
            g_signal_emit_by_name(pObject, "active-descendant-changed", pCell);
        }
}

void AfxAccessibleListDetach(CVirtualListView* pList)
{
    ListTableData* pData = ListDataOfWindow(pList);
    if (pData == nullptr)
        return;
    ForgetCells(pData);
    pData->pList = nullptr;
}
