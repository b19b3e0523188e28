#include "SharedSoundfonts.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace daw
{

namespace
{
    struct SharedFile
    {
        std::string path;
        fluid_sfont_t* sfont = nullptr;
        int id = FLUID_FAILED;
        int users = 0;
    };

    /** Holds the shared files in a synthesiser of its own that is never rendered. */
    class Library
    {
    public:
        /** Never destroyed: FluidSynth may still be finishing the deferred release of a file whose
            samples were sounding when it was unloaded. */
        static Library& get()
        {
            static auto* library = new Library();
            return *library;
        }

        SharedFile* acquire (const char* path)
        {
            std::lock_guard<std::mutex> sl (lock);

            for (auto& file : files)
            {
                if (file->path == path)
                {
                    ++file->users;
                    return file.get();
                }
            }

            auto id = fluid_synth_sfload (synth, path, 0);

            if (id == FLUID_FAILED)
                return nullptr;

            auto file = std::make_unique<SharedFile>();
            file->path = path;
            file->id = id;
            file->sfont = fluid_synth_get_sfont_by_id (synth, id);
            file->users = 1;
            files.push_back (std::move (file));
            return files.back().get();
        }

        void release (SharedFile* file)
        {
            std::lock_guard<std::mutex> sl (lock);

            if (--file->users > 0)
                return;

            // FluidSynth defers the deletion by itself while voices still hold samples.
            fluid_synth_sfunload (synth, file->id, 0);

            for (auto i = files.begin(); i != files.end(); ++i)
            {
                if (i->get() == file)
                {
                    files.erase (i);
                    break;
                }
            }
        }

        int getNumFiles()
        {
            std::lock_guard<std::mutex> sl (lock);
            return (int) files.size();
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

        std::mutex lock;
        fluid_settings_t* settings = nullptr;
        fluid_synth_t* synth = nullptr;
        std::vector<std::unique_ptr<SharedFile>> files;
    };

    SharedFile* getFile (fluid_sfont_t* proxy)
    {
        return static_cast<SharedFile*> (fluid_sfont_get_data (proxy));
    }

    //==============================================================================
    // The per-synthesiser SoundFont: every call goes to the shared one. Preset look-ups run on the
    // audio thread (program changes) and only walk the shared preset list.
    const char* getProxyName (fluid_sfont_t* proxy)
    {
        return fluid_sfont_get_name (getFile (proxy)->sfont);
    }

    fluid_preset_t* getProxyPreset (fluid_sfont_t* proxy, int bank, int program)
    {
        return fluid_sfont_get_preset (getFile (proxy)->sfont, bank, program);
    }

    void startProxyIteration (fluid_sfont_t* proxy)
    {
        fluid_sfont_iteration_start (getFile (proxy)->sfont);
    }

    fluid_preset_t* nextProxyPreset (fluid_sfont_t* proxy)
    {
        return fluid_sfont_iteration_next (getFile (proxy)->sfont);
    }

    int freeProxy (fluid_sfont_t* proxy)
    {
        Library::get().release (getFile (proxy));
        delete_fluid_sfont (proxy);
        return 0;
    }

    fluid_sfont_t* loadProxy (fluid_sfloader_t*, const char* path)
    {
        if (path == nullptr)
            return nullptr;

        auto* file = Library::get().acquire (path);

        if (file == nullptr)
            return nullptr;

        auto* proxy = new_fluid_sfont (getProxyName, getProxyPreset, startProxyIteration, nextProxyPreset, freeProxy);

        if (proxy == nullptr)
        {
            Library::get().release (file);
            return nullptr;
        }

        fluid_sfont_set_data (proxy, file);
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

} // namespace daw
