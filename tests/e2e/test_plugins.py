"""External plugins as the engine meets them at start: the known-plugin list kept in the data
folder comes back (and is written back whole), a list that is not XML is ignored, and plugins that
crash when loaded, installed on the machine, never take the engine down."""

import os
import shutil
import xml.etree.ElementTree as ElementTree

import pytest

import conftest

CRASHING_BUNDLE = os.path.join(os.path.dirname(conftest.BINARY), "..", "tests", "unit", "hosting",
                               "fixtures", "crashing-lv2", "tembrel-crashing.lv2")

KNOWN_LIST = """<?xml version="1.0" encoding="UTF-8"?>
<KNOWNPLUGINS>
  <PLUGIN name="Simple Amplifier" format="LV2" category="Plugin" manufacturer="" version=""
          file="http://lv2plug.in/plugins/eg-amp" uniqueId="772a3148" isInstrument="0"
          fileTime="0" infoUpdateTime="0" numInputs="1" numOutputs="1" isShell="0"
          hasARAExtension="0" uid="772a3148"/>
  <BLACKLISTED id="urn:tembrel:test:crash-on-load"/>
</KNOWNPLUGINS>
"""


def list_file(home):
    return os.path.join(home, ".config", "Tembrel", "knownPluginList.xml")


def write_list(home, text):
    os.makedirs(os.path.dirname(list_file(home)), exist_ok=True)
    with open(list_file(home), "w") as f:
        f.write(text)


def test_the_known_plugin_list_survives_a_restart(start_engine, home):
    write_list(home, KNOWN_LIST)
    engine = start_engine().wait_ready()
    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'
    engine.stop()

    root = ElementTree.parse(list_file(home)).getroot()
    assert [p.get("name") for p in root.iter("PLUGIN")] == ["Simple Amplifier"]
    assert [b.get("id") for b in root.iter("BLACKLISTED")] == ["urn:tembrel:test:crash-on-load"]


@pytest.mark.parametrize("text", ["not xml at all", "<KNOWNPLUGINS><PLUGIN name=", ""])
def test_a_known_plugin_list_that_cannot_be_read_is_ignored(start_engine, home, text):
    write_list(home, text)
    engine = start_engine().wait_ready()
    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'


def test_plugins_that_crash_when_loaded_do_not_stop_the_engine(start_engine, home):
    if not os.path.isdir(CRASHING_BUNDLE):
        pytest.skip("the crashing test plugins are not built")
    lv2 = os.path.join(home, ".lv2")
    os.makedirs(lv2)
    shutil.copytree(CRASHING_BUNDLE, os.path.join(lv2, "tembrel-crashing.lv2"))
    write_list(home, KNOWN_LIST)

    engine = start_engine().wait_ready()
    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'
    assert engine.process.poll() is None
