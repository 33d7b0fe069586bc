// What screen readers read of the windows the layer draws itself, for which the toolkit exposes
// nothing of its own. The map lists as assistive technology reads them, as it reads a native
// combo box: the list as the combo box's one child, the maps as the list's items, made only when
// asked for, so a list of 100,000 names costs nothing until a reader walks it; the chosen map as
// the selected item, in both; a change of it announced. The native table only gets its name.
#include "platform/wx/Toolkit.h"

#include <gtk/gtk.h>

#include <string>
#include <unordered_map>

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

AtkObjectClass* MapComboParentClass(AtkObject* pObject)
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
    AtkStateSet* pStates = MapComboParentClass(pObject)->ref_state_set(pObject);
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

GType MapComboAccessibleType(GType parent)
{
    static std::unordered_map<GType, GType> s_types;
    if (auto it = s_types.find(parent); it != s_types.end())
        return it->second;
    GTypeQuery query{};
    g_type_query(parent, &query);
    const GTypeInfo info = {static_cast<guint16>(query.class_size),
                            nullptr,
                            nullptr,
                            MapComboClassInit,
                            nullptr,
                            nullptr,
                            static_cast<guint16>(query.instance_size),
                            0,
                            nullptr,
                            nullptr};
    const std::string strName = std::string("QuillmereMapCombo") + g_type_name(parent);
    const GType type = g_type_register_static(parent, strName.c_str(), &info, GTypeFlags(0));
    const GInterfaceInfo selection = {MapSelectionInit, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_SELECTION, &selection);
    s_types[parent] = type;
    return type;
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
        const GType type = MapComboAccessibleType(G_OBJECT_TYPE(pObject));
        GTypeClass* pPrevious = reinterpret_cast<GTypeInstance*>(pObject)->g_class;
        reinterpret_cast<GTypeInstance*>(pObject)->g_class =
            static_cast<GTypeClass*>(g_type_class_ref(type));
        g_type_class_unref(pPrevious);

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
    if (role == AccessibleRole::Table)
    {
        // The native table speaks for itself; it only lacks a name.
        if (GtkWidget* pTree = static_cast<wxDataViewCtrl*>(pWindow)->GtkGetTreeView();
            pTree != nullptr && !strName.empty())
            atk_object_set_name(gtk_widget_get_accessible(pTree), strName.utf8_str());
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
