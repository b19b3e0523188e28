#include "SharedSoundfonts.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace daw
{

namespace
{
    /** Holds the shared files in a synthesiser of its own that is never rendered. Files stay
        loaded for the life of the process: synthesisers that share a file may be rendered on
        different threads (the device and a bounce), and FluidSynth keeps the use counts that
        would tell when a file's samples are free again in plain integers, which such rendering
        could leave wrong. A file that is loaded again later costs nothing. */
    class Library
    {
    public:
        static Library& get()
        {
            static auto* library = new Library();
            return *library;
        }

        fluid_sfont_t* getOrLoad (const char* path)
        {
            std::lock_guard<std::mutex> sl (lock);

            for (auto& file : files)
                if (file.path == path)
                    return file.sfont;

            auto id = fluid_synth_sfload (synth, path, 0);

            if (id == FLUID_FAILED)
                return nullptr;

            files.push_back ({ path, fluid_synth_get_sfont_by_id (synth, id) });
            return files.back().sfont;
        }

        int getNumFiles()
        {
            std::lock_guard<std::mutex> sl (lock);
            return (int) files.size();
        }

        void preload (const std::vector<std::string>& paths)
        {
            std::vector<std::string> toRead;

            {
                std::lock_guard<std::mutex> sl (preloadLock);

                for (auto& path : paths)
                    if (std::find (pending.begin(), pending.end(), path) == pending.end())
                        toRead.push_back (path);

                pending.insert (pending.end(), toRead.begin(), toRead.end());
            }

            if (toRead.empty())
                return;

            // Detached: a loaded file lives as long as the process, and so does this library.
            std::thread ([this, toRead]
            {
                for (auto& path : toRead)
                {
                    getOrLoad (path.c_str());

                    std::lock_guard<std::mutex> sl (preloadLock);
                    pending.erase (std::find (pending.begin(), pending.end(), path));
                }

                preloadDone.notify_all();
            }).detach();
        }

        bool isPreloading (const std::string& path)
        {
            std::lock_guard<std::mutex> sl (preloadLock);
            return std::find (pending.begin(), pending.end(), path) != pending.end();
        }

        void waitForPreloads()
        {
            std::unique_lock<std::mutex> sl (preloadLock);
            preloadDone.wait (sl, [this] { return pending.empty(); });
        }

    private:
        Library()
        {
            settings = new_fluid_settings();
            fluid_settings_setint (settings, "synth.polyphony", 1);
            fluid_settings_setint (settings, "synth.reverb.active", 0);
            fluid_settings_setint (settings, "synth.chorus.active", 0);
            synth = new_fluid_synth (settings);
        }

        struct SharedFile
        {
            std::string path;
            fluid_sfont_t* sfont = nullptr;
        };

        std::mutex lock;   // held while a file is read
        std::mutex preloadLock;
        std::condition_variable preloadDone;
        std::vector<std::string> pending;
        fluid_settings_t* settings = nullptr;
        fluid_synth_t* synth = nullptr;
        std::vector<SharedFile> files;
    };

    fluid_sfont_t* getShared (fluid_sfont_t* proxy)
    {
        return static_cast<fluid_sfont_t*> (fluid_sfont_get_data (proxy));
    }

    //==============================================================================
    // The per-synthesiser SoundFont: every call goes to the shared one. Preset look-ups run on the
    // audio thread (program changes) and only walk the shared preset list.
    const char* getProxyName (fluid_sfont_t* proxy)
    {
        return fluid_sfont_get_name (getShared (proxy));
    }

    fluid_preset_t* getProxyPreset (fluid_sfont_t* proxy, int bank, int program)
    {
        return fluid_sfont_get_preset (getShared (proxy), bank, program);
    }

    void startProxyIteration (fluid_sfont_t* proxy)
    {
        fluid_sfont_iteration_start (getShared (proxy));
    }

    fluid_preset_t* nextProxyPreset (fluid_sfont_t* proxy)
    {
        return fluid_sfont_iteration_next (getShared (proxy));
    }

    int freeProxy (fluid_sfont_t* proxy)
    {
        delete_fluid_sfont (proxy);
        return 0;
    }

    fluid_sfont_t* loadProxy (fluid_sfloader_t*, const char* path)
    {
        if (path == nullptr)
            return nullptr;

        auto* shared = Library::get().getOrLoad (path);

        if (shared == nullptr)
            return nullptr;

        auto* proxy = new_fluid_sfont (getProxyName, getProxyPreset, startProxyIteration, nextProxyPreset, freeProxy);

        if (proxy != nullptr)
            fluid_sfont_set_data (proxy, shared);

        return proxy;
    }

    void deleteLoader (fluid_sfloader_t* loader)
    {
        delete_fluid_sfloader (loader);
    }
}

void SharedSoundfonts::attachTo (fluid_synth_t* synth)
{
    // Added loaders are asked before FluidSynth's own, which then only sees files the shared set
    // could not read either.
    fluid_synth_add_sfloader (synth, new_fluid_sfloader (loadProxy, deleteLoader));
}

int SharedSoundfonts::getNumFilesHeld()
{
    return Library::get().getNumFiles();
}

void SharedSoundfonts::preloadInBackground (const std::vector<std::string>& paths)
{
    Library::get().preload (paths);
}

bool SharedSoundfonts::isPreloading (const std::string& path)
{
    return Library::get().isPreloading (path);
}

void SharedSoundfonts::waitForPreloads()
{
    Library::get().waitForPreloads();
}

} // namespace daw
