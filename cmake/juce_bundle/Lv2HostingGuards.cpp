// Guards around JUCE's LV2 hosting, for what it gets wrong about the lives of plugin instances and
// their editors. The link wraps lilv's instantiate and free and the C library's dlsym for everything
// that links the bundle (-Wl,--wrap, see cmake/Dependencies.cmake): JUCE's calls of these land here
// first, and lilv's and the system's own functions are reached as __real_*.
//
// Plugin instances (lilv_plugin_instantiate, lilv_instance_free):
//
// - Every instance is activated at least once before it is freed. Some plugins (several SWH delay
//   lines, comb and allpass filters, IIR filters) allocate in activate() what they free in cleanup()
//   and free garbage when never activated. JUCE frees such instances twice over: the instance made
//   with the plugin is replaced, unactivated, on the first prepareToPlay, and an instance destroyed
//   before it was prepared is freed as it was made.
// - The work of a freed instance is never done. JUCE's LV2 worker thread is shared by all instances
//   and does queued work without asking whether its instance still exists, and nothing stops an
//   instance from being freed (and its library unloaded) while its work runs: a plugin that loads
//   samples in its worker (AVL Drums) crashed when freed or prepared again during the load. Each
//   instance's work runs under a lock of its own here, freeing waits for it, and work or a response
//   for an instance that is gone is dropped.
//
// Plugin editors (dlsym of "lv2ui_descriptor"):
//
// - A UI is told its plugin's full URI. JUCE passes it through juce::URL and drops what follows a
//   "#", so a UI serving "http://gareus.org/oss/lv2/avldrums#BlackPearl" was told
//   "http://gareus.org/oss/lv2/avldrums", did not know it and refused to start. The full URI is that
//   of the instance the UI is given (the instance-access feature).
// - A UI that refused to start is never called. JUCE keeps calling the idle, port-event, resize and
//   options functions of a UI whose instantiate returned null, with a null handle, 60 times a second,
//   which crashes inside the UI's library.
//
// Each guarded descriptor is a copy of the plugin's or UI's own, with some functions replaced. A
// descriptor's extension_data takes no handle, so the copies of one original share a numbered slot
// whose functions know the original; there are a fixed number of slots, and past them a descriptor
// goes unguarded, as before. run(), which the audio thread calls, is never replaced; the functions
// the audio thread can reach here (work_response, end_run) take no lock.

#include "lilv/lilv.h"
#include "lv2/instance-access/instance-access.h"
#include "lv2/options/options.h"
#include "lv2/ui/ui.h"
#include "lv2/worker/worker.h"

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

extern "C"
{
    LilvInstance* __real_lilv_plugin_instantiate (const LilvPlugin*, double, const LV2_Feature* const*);
    void __real_lilv_instance_free (LilvInstance*);
    void* __real_dlsym (void*, const char*);

    LilvInstance* __wrap_lilv_plugin_instantiate (const LilvPlugin*, double, const LV2_Feature* const*);
    void __wrap_lilv_instance_free (LilvInstance*);
    void* __wrap_dlsym (void*, const char*);
}

namespace
{
    constexpr size_t numSlots = 128;

    /** Slot numbers for originals (descriptors, libraries), reused once nothing refers to them. */
    template <typename Original>
    struct SlotTable
    {
        int find (Original original)
        {
            for (size_t i = 0; i < numSlots; ++i)
                if (originals[i] == original)
                    return (int) i;

            return -1;
        }

        int assign (Original original)
        {
            if (auto found = find (original); found >= 0)
                return found;

            for (size_t i = 0; i < numSlots; ++i)
            {
                if (originals[i] == Original {} && users[i] == 0)
                {
                    originals[i] = original;
                    return (int) i;
                }
            }

            return -1;
        }

        std::array<Original, numSlots> originals {};
        std::array<int, numSlots> users {};
    };

    std::mutex lock;   // everything below, except the live-handle set

    //==============================================================================
    /** The handles of live plugin instances, readable without a lock (the audio thread asks). */
    class LiveHandles
    {
    public:
        void insert (void* handle)
        {
            for (size_t i = 0; i < slots.size(); ++i)
            {
                auto& s = slots[(hash (handle) + i) % slots.size()];
                auto current = s.load();

                if ((current == nullptr || current == tombstone()) && s.compare_exchange_strong (current, handle))
                    return;
            }
        }

        void erase (void* handle)
        {
            for (size_t i = 0; i < slots.size(); ++i)
            {
                auto& s = slots[(hash (handle) + i) % slots.size()];
                auto current = s.load();

                if (current == handle)
                {
                    s.store (tombstone());
                    return;
                }

                if (current == nullptr)
                    return;
            }
        }

        bool contains (void* handle) const
        {
            for (size_t i = 0; i < slots.size(); ++i)
            {
                auto current = slots[(hash (handle) + i) % slots.size()].load();

                if (current == handle)
                    return true;

                if (current == nullptr)
                    return false;
            }

            return false;
        }

    private:
        static void* tombstone()            { return reinterpret_cast<void*> (1); }
        static size_t hash (void* handle)   { return (reinterpret_cast<uintptr_t> (handle) >> 4) * 2654435761u; }

        std::array<std::atomic<void*>, 4096> slots {};
    };

    LiveHandles liveHandles;

    //==============================================================================
    // Plugin instances

    struct InstanceState
    {
        int slot = -1;
        const LV2_Descriptor* original = nullptr;
        LV2_Descriptor copy {};
        bool activated = false;
        std::mutex workLock;
        bool freed = false;
    };

    std::map<LV2_Handle, std::shared_ptr<InstanceState>> instances;

    struct PluginSlot
    {
        const LV2_Descriptor* original = nullptr;
        const LV2_Worker_Interface* worker = nullptr;   // the plugin's
        LV2_Worker_Interface guardedWorker {};
    };

    SlotTable<const LV2_Descriptor*> pluginSlotTable;
    std::array<PluginSlot, numSlots> pluginSlots;

    std::shared_ptr<InstanceState> findInstance (LV2_Handle handle)
    {
        const std::lock_guard<std::mutex> sl (lock);
        auto found = instances.find (handle);
        return found != instances.end() ? found->second : nullptr;
    }

    void activateNoting (LV2_Handle handle)
    {
        if (auto state = findInstance (handle))
        {
            state->activated = true;

            if (state->original->activate != nullptr)
                state->original->activate (handle);
        }
    }

    template <size_t I>
    LV2_Worker_Status work (LV2_Handle handle, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle respondHandle,
                            uint32_t size, const void* data)
    {
        auto state = findInstance (handle);

        if (state == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;

        const std::lock_guard<std::mutex> sl (state->workLock);

        if (state->freed)
            return LV2_WORKER_ERR_UNKNOWN;

        return pluginSlots[I].worker->work (handle, respond, respondHandle, size, data);
    }

    template <size_t I>
    LV2_Worker_Status workResponse (LV2_Handle handle, uint32_t size, const void* body)
    {
        if (! liveHandles.contains (handle))
            return LV2_WORKER_ERR_UNKNOWN;

        return pluginSlots[I].worker->work_response (handle, size, body);
    }

    template <size_t I>
    LV2_Worker_Status endRun (LV2_Handle handle)
    {
        if (! liveHandles.contains (handle) || pluginSlots[I].worker->end_run == nullptr)
            return LV2_WORKER_SUCCESS;

        return pluginSlots[I].worker->end_run (handle);
    }

    template <size_t I>
    const void* pluginExtensionData (const char* uri)
    {
        auto& slot = pluginSlots[I];

        if (std::strcmp (uri, LV2_WORKER__interface) == 0 && slot.worker != nullptr)
            return &slot.guardedWorker;

        return slot.original->extension_data != nullptr ? slot.original->extension_data (uri) : nullptr;
    }

    template <size_t... I>
    constexpr auto makePluginSlotFunctions (std::index_sequence<I...>)
    {
        struct Functions
        {
            decltype (&pluginExtensionData<0>) extensionData;
            decltype (&work<0>) work;
            decltype (&workResponse<0>) workResponse;
            decltype (&endRun<0>) endRun;
        };

        return std::array<Functions, sizeof... (I)> { Functions { &pluginExtensionData<I>, &work<I>, &workResponse<I>, &endRun<I> }... };
    }

    constexpr auto pluginSlotFunctions = makePluginSlotFunctions (std::make_index_sequence<numSlots>());

    /** The slot of a plugin descriptor, set up on first use; -1 when all are taken. Under the lock. */
    int assignPluginSlot (const LV2_Descriptor* original)
    {
        const int i = pluginSlotTable.assign (original);

        if (i < 0)
            return i;

        auto& slot = pluginSlots[(size_t) i];

        if (slot.original != original)
        {
            slot.original = original;
            slot.worker = original->extension_data != nullptr
                              ? static_cast<const LV2_Worker_Interface*> (original->extension_data (LV2_WORKER__interface))
                              : nullptr;

            if (slot.worker != nullptr)
                slot.guardedWorker = { pluginSlotFunctions[(size_t) i].work, pluginSlotFunctions[(size_t) i].workResponse,
                                       pluginSlotFunctions[(size_t) i].endRun };
        }

        ++pluginSlotTable.users[(size_t) i];
        return i;
    }

    void releasePluginSlot (int i)
    {
        if (i >= 0 && --pluginSlotTable.users[(size_t) i] == 0)
        {
            pluginSlotTable.originals[(size_t) i] = nullptr;
            pluginSlots[(size_t) i] = {};
        }
    }

    /** The URI of the plugin a live instance handle belongs to; null when unknown. */
    const char* pluginUriOf (LV2_Handle handle)
    {
        auto found = instances.find (handle);
        return found != instances.end() ? found->second->original->URI : nullptr;
    }
}

LilvInstance* __wrap_lilv_plugin_instantiate (const LilvPlugin* plugin, double sampleRate,
                                              const LV2_Feature* const* features)
{
    auto* instance = __real_lilv_plugin_instantiate (plugin, sampleRate, features);

    if (instance == nullptr || instance->lv2_descriptor == nullptr)
        return instance;

    auto state = std::make_shared<InstanceState>();
    state->original = instance->lv2_descriptor;
    state->copy = *instance->lv2_descriptor;
    state->copy.activate = activateNoting;

    const std::lock_guard<std::mutex> sl (lock);
    state->slot = assignPluginSlot (state->original);

    if (state->slot >= 0)
        state->copy.extension_data = pluginSlotFunctions[(size_t) state->slot].extensionData;

    instance->lv2_descriptor = &state->copy;
    instances[instance->lv2_handle] = std::move (state);
    liveHandles.insert (instance->lv2_handle);
    return instance;
}

void __wrap_lilv_instance_free (LilvInstance* instance)
{
    if (instance == nullptr)
        return __real_lilv_instance_free (instance);

    auto state = findInstance (instance->lv2_handle);

    if (state != nullptr)
    {
        liveHandles.erase (instance->lv2_handle);

        {
            // Waits for work under way; work still queued for this instance is dropped.
            const std::lock_guard<std::mutex> sl (state->workLock);
            state->freed = true;
        }

        if (! state->activated && state->original->activate != nullptr)
        {
            state->original->activate (instance->lv2_handle);

            if (state->original->deactivate != nullptr)
                state->original->deactivate (instance->lv2_handle);
        }

        instance->lv2_descriptor = state->original;

        const std::lock_guard<std::mutex> sl (lock);
        instances.erase (instance->lv2_handle);
        releasePluginSlot (state->slot);
    }

    __real_lilv_instance_free (instance);
}

//==============================================================================
// Plugin editors

namespace
{
    struct UiSlot
    {
        const LV2UI_Descriptor* original = nullptr;
        LV2UI_Descriptor copy {};
        const LV2UI_Idle_Interface* idle = nullptr;
        const LV2UI_Resize* resize = nullptr;
        const LV2_Options_Interface* options = nullptr;
        LV2UI_Idle_Interface guardedIdle {};
        LV2UI_Resize guardedResize {};
        LV2_Options_Interface guardedOptions {};
    };

    SlotTable<const LV2UI_Descriptor*> uiSlotTable;
    std::array<UiSlot, numSlots> uiSlots;

    template <size_t I>
    LV2UI_Handle uiInstantiate (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                                LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                const LV2_Feature* const* features)
    {
        // The full URI, from the instance the UI is given.
        const char* fullUri = pluginUri;

        for (auto f = features; f != nullptr && *f != nullptr; ++f)
        {
            if (std::strcmp ((*f)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*f)->data != nullptr)
            {
                const std::lock_guard<std::mutex> sl (lock);

                if (auto* uri = pluginUriOf ((*f)->data))
                    fullUri = uri;
            }
        }

        auto* original = uiSlots[I].original;
        return original->instantiate (original, fullUri, bundlePath, write, controller, widget, features);
    }

    template <size_t I>
    void uiCleanup (LV2UI_Handle handle)
    {
        if (handle != nullptr)
            uiSlots[I].original->cleanup (handle);
    }

    template <size_t I>
    void uiPortEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        if (handle != nullptr && uiSlots[I].original->port_event != nullptr)
            uiSlots[I].original->port_event (handle, port, size, format, buffer);
    }

    template <size_t I>
    int uiIdle (LV2UI_Handle handle)
    {
        return handle != nullptr ? uiSlots[I].idle->idle (handle) : 0;
    }

    template <size_t I>
    int uiResize (LV2UI_Feature_Handle handle, int width, int height)
    {
        return handle != nullptr ? uiSlots[I].resize->ui_resize (handle, width, height) : 1;
    }

    template <size_t I>
    uint32_t uiOptionsGet (LV2_Handle handle, LV2_Options_Option* options)
    {
        return handle != nullptr ? uiSlots[I].options->get (handle, options) : LV2_OPTIONS_ERR_UNKNOWN;
    }

    template <size_t I>
    uint32_t uiOptionsSet (LV2_Handle handle, const LV2_Options_Option* options)
    {
        return handle != nullptr ? uiSlots[I].options->set (handle, options) : LV2_OPTIONS_ERR_UNKNOWN;
    }

    template <size_t I>
    const void* uiExtensionData (const char* uri)
    {
        auto& slot = uiSlots[I];

        if (slot.original->extension_data == nullptr)
            return nullptr;

        auto* data = slot.original->extension_data (uri);

        if (data == nullptr)
            return nullptr;

        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        {
            slot.idle = static_cast<const LV2UI_Idle_Interface*> (data);
            slot.guardedIdle = { uiIdle<I> };
            return &slot.guardedIdle;
        }

        if (std::strcmp (uri, LV2_UI__resize) == 0)
        {
            slot.resize = static_cast<const LV2UI_Resize*> (data);
            slot.guardedResize = { slot.resize->handle, uiResize<I> };
            return &slot.guardedResize;
        }

        if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        {
            slot.options = static_cast<const LV2_Options_Interface*> (data);
            slot.guardedOptions = { slot.options->get != nullptr ? uiOptionsGet<I> : nullptr,
                                    slot.options->set != nullptr ? uiOptionsSet<I> : nullptr };
            return &slot.guardedOptions;
        }

        return data;
    }

    template <size_t... I>
    constexpr auto makeUiSlotDescriptors (std::index_sequence<I...>)
    {
        return std::array<LV2UI_Descriptor, sizeof... (I)> {
            LV2UI_Descriptor { nullptr, &uiInstantiate<I>, &uiCleanup<I>, &uiPortEvent<I>, &uiExtensionData<I> }... };
    }

    constexpr auto uiSlotFunctions = makeUiSlotDescriptors (std::make_index_sequence<numSlots>());

    /** The guarded copy of a UI descriptor; the original itself when every slot is taken. */
    const LV2UI_Descriptor* guard (const LV2UI_Descriptor* original)
    {
        if (original == nullptr)
            return nullptr;

        const std::lock_guard<std::mutex> sl (lock);
        const int i = uiSlotTable.assign (original);

        if (i < 0)
            return original;

        auto& slot = uiSlots[(size_t) i];

        if (slot.original != original)
        {
            slot = {};
            slot.original = original;
            slot.copy = uiSlotFunctions[(size_t) i];
            slot.copy.URI = original->URI;
        }

        return &slot.copy;
    }

    //==============================================================================
    // UI libraries: their lv2ui_descriptor functions, which hand out guarded copies.

    using UiDescriptorFunction = const LV2UI_Descriptor* (*) (uint32_t);

    SlotTable<UiDescriptorFunction> librarySlotTable;

    template <size_t I>
    const LV2UI_Descriptor* uiDescriptorOfLibrary (uint32_t index)
    {
        UiDescriptorFunction original = nullptr;

        {
            const std::lock_guard<std::mutex> sl (lock);
            original = librarySlotTable.originals[I];
        }

        return original != nullptr ? guard (original (index)) : nullptr;
    }

    template <size_t... I>
    constexpr auto makeLibrarySlotFunctions (std::index_sequence<I...>)
    {
        return std::array<UiDescriptorFunction, sizeof... (I)> { &uiDescriptorOfLibrary<I>... };
    }

    constexpr auto librarySlotFunctions = makeLibrarySlotFunctions (std::make_index_sequence<numSlots>());
}

void* __wrap_dlsym (void* library, const char* name)
{
    auto* symbol = __real_dlsym (library, name);

    if (symbol == nullptr || name == nullptr || std::strcmp (name, "lv2ui_descriptor") != 0)
        return symbol;

    const std::lock_guard<std::mutex> sl (lock);
    const int i = librarySlotTable.assign (reinterpret_cast<UiDescriptorFunction> (symbol));

    return i >= 0 ? reinterpret_cast<void*> (librarySlotFunctions[(size_t) i]) : symbol;
}
