// tembrel-jack-probe: connects to the JACK server named by JACK_DEFAULT_SERVER (or the default one),
// lists its ports and disconnects. Exits with 17 when that worked (a code that a crash cannot give),
// with 1 when there is no server. The engine runs it before its own process touches libjack: while another JACK
// server starts or stops on the same machine, libjack can crash the process that asks it for
// ports, and a crash here costs only this short-lived process.
//
// On standard output it lists the devices the server offers, one line each and in the server's
// order, as the engine names them: "in NAME" for a client with output ports (a source the engine
// can record from), "out NAME" for a client with input ports (a place it can play to). The
// engine's own device client ("JUCEJack") is left out.

#include <jack/jack.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    const char* const enginesOwnClient = "JUCEJack";

    void listClients (jack_client_t* client, unsigned long portFlags, const char* prefix)
    {
        const char** ports = jack_get_ports (client, nullptr, nullptr, portFlags);

        if (ports == nullptr)
            return;

        std::vector<std::string> listed;

        for (auto** port = ports; *port != nullptr; ++port)
        {
            const char* colon = std::strchr (*port, ':');
            std::string clientName (*port, colon != nullptr ? (size_t) (colon - *port) : std::strlen (*port));

            if (clientName == enginesOwnClient)
                continue;

            bool seen = false;

            for (auto& name : listed)
                seen = seen || name == clientName;

            if (! seen)
            {
                listed.push_back (clientName);
                std::printf ("%s %s\n", prefix, clientName.c_str());
            }
        }

        jack_free (ports);
    }
}

int main()
{
    jack_status_t status {};
    auto* client = jack_client_open ("tembrel-probe", JackNoStartServer, &status);

    if (client == nullptr)
        return 1;

    listClients (client, JackPortIsOutput, "in");
    listClients (client, JackPortIsInput, "out");
    std::fflush (stdout);

    jack_client_close (client);
    return 17;
}
