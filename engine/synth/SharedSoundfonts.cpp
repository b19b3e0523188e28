#include "SharedSoundfonts.h"
#include "FluidSynthLog.h"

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
    /** Holds each shared file in a synthesiser of its own that is never rendered. Files stay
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
            std::unique_lock<std::mutex> sl (lock);

            for (;;)
            {
                for (auto& file : files)
                    if (file.path == path)
                        return file.sfont;

                if (std::find (filesBeingRead.begin(), filesBeingRead.end(), path) == filesBeingRead.end())
                    break;

                fileRead.wait (sl);   // another thread reads this very file
            }

            filesBeingRead.push_back (path);
            sl.unlock();

            // Each file is read into a synthesiser of its own, so that different files can be
            // read at the same time.
            auto* holder = new_fluid_synth (settings);
            auto id = holder != nullptr ? fluid_synth_sfload (holder, path, 0) : FLUID_FAILED;
            auto* sfont = id != FLUID_FAILED ? fluid_synth_get_sfont_by_id (holder, id) : nullptr;

            if (sfont == nullptr && holder != nullptr)
                delete_fluid_synth (holder);

            sl.lock();
            filesBeingRead.erase (std::find (filesBeingRead.begin(), filesBeingRead.end(), path));

            if (sfont != nullptr)
                files.push_back ({ path, sfont });

            fileRead.notify_all();
            return sfont;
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

            // One thread per file, so the small files are not held up behind the large one.
            // Detached: a loaded file lives as long as the process, and so does this library.
            for (auto& path : toRead)
            {
                std::thread ([this, path]
                {
                    getOrLoad (path.c_str());

                    {
                        std::lock_guard<std::mutex> sl (preloadLock);
                        pending.erase (std::find (pending.begin(), pending.end(), path));
                    }

                    preloadDone.notify_all();
                }).detach();
            }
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
            FluidSynthLog::install();
            settings = new_fluid_settings();
            fluid_settings_setint (settings, "synth.polyphony", 1);
            fluid_settings_setint (settings, "synth.reverb.active", 0);
            fluid_settings_setint (settings, "synth.chorus.active", 0);
        }

        struct SharedFile
        {
            std::string path;
            fluid_sfont_t* sfont = nullptr;
        };

        std::mutex lock;
        std::condition_variable fileRead;
        std::vector<std::string> filesBeingRead;
        std::mutex preloadLock;
        std::condition_variable preloadDone;
        std::vector<std::string> pending;
        fluid_settings_t* settings = nullptr;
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
