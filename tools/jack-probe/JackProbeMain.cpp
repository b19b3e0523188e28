// tembrel-jack-probe: connects to the JACK server named by JACK_DEFAULT_SERVER (or the default one),
// lists its ports and disconnects. Exits with 17 when that worked (a code that a crash cannot give),
// with 1 when there is no server. The engine runs it before its own process touches libjack: while another JACK
// server starts or stops on the same machine, libjack can crash the process that asks it for
// ports, and a crash here costs only this short-lived process.

#include <jack/jack.h>


int main()
{
    jack_status_t status {};
    auto* client = jack_client_open ("tembrel-probe", JackNoStartServer, &status);

    if (client == nullptr)
        return 1;

    if (const char** ports = jack_get_ports (client, nullptr, nullptr, 0))
        jack_free (ports);

    jack_client_close (client);
    return 17;
}
