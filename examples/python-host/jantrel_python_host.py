#!/usr/bin/python3
"""A host of the Jantrel agent in Python: it creates Jantrel.RecordMove through the session
bus, serves the agent its context object, machine-language class and context server, records
a session on a simulated machine and prints the instructions.

    jantrel_python_host.py [--command WORD] [--at X Y Z]... [--start X Y Z] [--incremental]
                           [--end finish|cancel|fail] [--fail-text TEXT] [--answer-boxes]
                           [--language LCID] [--info FILE] [--trace]

Exit status: 0 when the agent completed with false, 1 with true, 3 when it cannot be started
or Initialize returned false, 5 when its process ended before the session did, 2 for bad usage.
"""

import argparse
import os
import socket
import struct
import sys

import dbus
import dbus.connection
import dbus.exceptions
import dbus.mainloop.glib
from gi.repository import GLib

from automation_bus import (CANNOT_CREATE, CLASS_OBJECT, BUSY_ERROR, NOTHING, AutomationError,
                            ObjectTable, RemoteObject, call)

RECORD_MOVE = "Jantrel.RecordMove"
CLASS_PATH = "/Jantrel/RecordMove"
ZEDRA = "ZedraCoreData.ZedraCoreData"
CONTEXT_SERVER = "Kestrovane.Application"
ONLINE_CONTEXT = "Pelmara\\Online"
CREATE_TRIES = 32

# The agent's windows and controls as the UI-automation service names them, and the columns
# of its rows.
AGENT_FORM, CANCEL, PICTURE_BUTTON = "FormMain", "cmdCancel", "picButton"
MESSAGE_BOX, MESSAGE_TEXT = "frmMessageBox", "lblMsg"
WINDOW_HANDLE, WINDOW_NAME = 0, 1
CONTROL_HANDLE, CONTROL_NAME, CONTROL_INDEX, CONTROL_CAPTION = 0, 1, 2, 4
INCREMENTAL = 1  # the element of the picture-button array

# What the servers that the bus starts read as they start (window system, locale).
START_ENVIRONMENT = ["LANG", "LC_ALL", "QT_QPA_PLATFORM", "QT_ENABLE_HIGHDPI_SCALING",
                     "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "HOME"]
# What the agent reads later, made absolute: the registry store and the settings folders.
SERVER_ENVIRONMENT = ["JANTREL_REGISTRY", "XDG_CONFIG_HOME", "XDG_DATA_HOME"]

EXIT_FALSE, EXIT_TRUE, EXIT_USAGE, EXIT_NOT_STARTED, EXIT_LOST = 0, 1, 2, 3, 5


class Machine:
    """The simulated machine: the registers that the machine-language object shows."""

    def __init__(self, start):
        self.process, self.handle = os.getpid(), 0x4A11
        self.start = start
        self.start_registers = self.captured = (0.0, 0.0, 0.0)
        self.answer = ""


class Zedra:
    """ZedraCoreData.ZedraCoreData: the machine's registers, once bound to the machine."""

    def __init__(self, machine):
        self._machine, self._bound = machine, False

    def Initialize(self, process, handle):
        self._bound = (process, handle) == (self._machine.process, self._machine.handle)
        return self._bound

    def _registers(self):
        if not self._bound:
            raise AutomationError(-2147221504 + 513 + 1, ZEDRA, "Not initialized.")
        return self._machine

    def s(self, index, sub):
        if sub != 0 or index not in (2, 3, 4):
            raise AutomationError(9, ZEDRA, "Subscript out of range")
        return self._registers().start_registers[index - 2]

    def S0D(self):
        return self._registers().answer

    def s8(self):
        return self._registers().captured[0]

    def s10(self):
        return self._registers().captured[1]

    def s11(self):
        return self._registers().captured[2]


class ContextServer:
    """Kestrovane.Application: the session's context for the online name, else Nothing."""

    def __init__(self, context):
        self._context = context

    def GetContext(self, name):
        return self._context if name.lower() == ONLINE_CONTEXT.lower() else NOTHING


class Factory:
    """What ProvideClasses hands the agent: CreateObject(progID) makes the host's classes."""

    def __init__(self, session):
        self._session = session

    def CreateObject(self, prog_id):
        if prog_id.lower() == ZEDRA.lower():
            return Zedra(self._session.machine)
        if prog_id.lower() == CONTEXT_SERVER.lower():
            return ContextServer(self._session.context)
        raise AutomationError(CANNOT_CREATE, prog_id, "ActiveX component can't create object")


class Context:
    """The context object that the agent gets in Initialize."""

    def __init__(self, session):
        self._s = session

    def CommonDataProcess(self):
        return self._s.machine.process

    def CommonDataHandle(self):
        return self._s.machine.handle

    def Language(self):
        return self._s.options.language

    def ProgramInformationFile(self):
        return self._s.options.info

    def MachineProperty(self, name):
        return {"units": "MM", "machinename": "Simulated CMM"}.get(name.lower())

    def CommandPost(self, text, wait, busy):
        return self._s.post(text)

    def CommandAbort(self, command_id):
        self._s.trace("abort %d" % command_id)

    def CommandPostPriority(self, text):
        pass

    def put_InstructionAccumulator(self, record):
        self._s.trace("accumulate %s|%s" % (record.at(0), record.at(1)))
        self._s.program.append(record.at(1))

    def AgentComplete(self, value):
        self._s.trace("agent-complete " + ("true" if value else "false"))
        self._s.finish(EXIT_TRUE if value else EXIT_FALSE)

    def MonitorEventPost(self, kind, event):
        self._s.trace("monitor %d %s|%s|%s" % (kind, event.at(0), event.at(1), event.at(2)))


class Observer:
    """Told of each window that the agent shows (UiAutomation's Watch)."""

    def __init__(self, session):
        self._session = session

    def WindowShown(self, handle, name, caption):
        # React once this call has been answered: the box waits for its answer by then.
        GLib.idle_add(self._session.window_shown, handle, name, caption)


class Session:
    def __init__(self, options):
        self.options = options
        self.machine = Machine(tuple(options.start))
        self.context = Context(self)
        self.positions = [tuple(p) for p in options.at]
        self.program, self.status, self.last_id, self.prompts = [], None, 0, 0
        self.loop = GLib.MainLoop()

    def trace(self, line):
        if self.options.trace:
            print(line, file=sys.stderr, flush=True)

    # -- creating the agent --------------------------------------------------------------

    def connect(self):
        """Has the bus start the agent's server and opens the direct connection to it."""
        self.bus = dbus.SessionBus()
        environment = {n: os.environ[n] for n in START_ENVIRONMENT if n in os.environ}
        call(self.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "UpdateActivationEnvironment", "a{ss}", dbus.Dictionary(environment, "ss"))
        self.table = ObjectTable(self.bus.get_unique_name())
        for _ in range(CREATE_TRIES):
            try:
                # The first call of a creator claims the server: it serves this host only.
                opened = call(self.bus, RECORD_MOVE, CLASS_PATH, CLASS_OBJECT,
                              "OpenPeerConnection")
                break
            except AutomationError as e:
                if e.name != BUSY_ERROR:
                    raise
        else:
            raise AutomationError(CANNOT_CREATE, RECORD_MOVE, "every server was busy")
        self.server = opened.get_sender()
        address, token = opened.get_args_list()
        self.peer = dbus.connection.Connection(address)
        self.check_peer_process()
        self.table.serve_on(self.peer)
        self.peer.add_signal_receiver(self.agent_lost, "Disconnected",
                                      "org.freedesktop.DBus.Local")
        self.class_call("Attach", "s", token)

    def check_peer_process(self):
        """The socket's other end must be the process that holds the server's bus name: a
        program of the same user could have put a socket of its own in the server's place."""
        server_pid = call(self.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "GetConnectionUnixProcessID", "s",
                          self.server).get_args_list()[0]
        end = socket.fromfd(self.peer.get_unix_fd(), socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            pid, _uid, _gid = struct.unpack(
                "3i", end.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i")))
        finally:
            end.close()  # a copy of the descriptor: the connection keeps its own
        if pid != server_pid:
            self.peer.close()
            raise AutomationError(CANNOT_CREATE, RECORD_MOVE,
                                  "the direct connection leads to another process (%d) than "
                                  "the server's (%d)" % (pid, server_pid))

    def class_call(self, method, signature="", *args):
        return call(self.peer, None, CLASS_PATH, CLASS_OBJECT, method, signature, *args)

    def create_agent(self):
        self.connect()
        folder = os.getcwdb()
        variables = {"JANTREL_WORKING_DIRECTORY": folder}
        for name in SERVER_ENVIRONMENT:
            value = os.environb.get(name.encode())
            if value:
                variables[name] = os.path.join(folder, value)
        self.class_call("SetEnvironment", "a{say}",
                        dbus.Dictionary({k: dbus.ByteArray(v) for k, v in variables.items()},
                                        signature="say"))
        factory = dbus.Struct(self.table.export(Factory(self)), signature="so")
        self.class_call("ProvideClasses", "asv", [ZEDRA, CONTEXT_SERVER], factory)
        path = self.class_call("CreateInstance").get_args_list()[0]
        self.agent = RemoteObject(self.table, self.peer, self.server, path)
        windows = self.class_call("GetService", "s", "UiAutomation").get_args_list()[0]
        self.windows = RemoteObject(self.table, self.peer, self.server, windows)

    # -- the session ---------------------------------------------------------------------

    def run(self):
        try:
            self.create_agent()
            self.windows.call("Watch", Observer(self))
            initialized = self.agent.call("Initialize", self.context, self.options.command)
        except (AutomationError, dbus.exceptions.DBusException) as e:
            why = e.description if isinstance(e, AutomationError) else e.get_dbus_message()
            print("python-host: the agent cannot be started: %s" % why, file=sys.stderr)
            return EXIT_NOT_STARTED
        self.trace("initialize " + ("true" if initialized else "false"))
        if initialized:
            self.loop.run()  # until AgentComplete, or the agent's process ends
        if self.status != EXIT_LOST:
            self.trace("terminate")
            try:
                self.agent.call("Terminate")
                self.windows.call("Watch", NOTHING)
                self.windows.release()
                self.agent.release()  # the last object: the server ends
            except AutomationError as e:
                print("python-host: the agent did not end cleanly: " + e.description,
                      file=sys.stderr)
        for line in self.program:
            print(line)
        return EXIT_NOT_STARTED if not initialized else self.status

    def finish(self, status):
        if self.status is None:
            self.status = status
            GLib.idle_add(self.loop.quit)

    def agent_lost(self, *args):
        if self.status is not None:
            return  # the server ends after the session: no loss
        print("python-host: the agent's process has ended unexpectedly", file=sys.stderr)
        self.finish(EXIT_LOST)

    def post(self, text):
        """CommandPost: the command's identifier now, its end later from the loop."""
        self.trace("post " + text)
        if text == "QP" and not self.positions and self.options.end == "fail":
            raise AutomationError(-2147221504 + 513 + 1, "PythonHost.Context",
                                  self.options.fail_text)
        self.last_id += 1
        GLib.idle_add(self.act, self.last_id, text)
        return self.last_id

    def act(self, command_id, text):
        """What the machine and the operator do for one command."""
        try:
            if text.startswith("G$") and self.prompts == 0 and self.options.incremental:
                self.click(AGENT_FORM, PICTURE_BUTTON, INCREMENTAL)
            if text.startswith("G$"):
                self.prompts += 1
                if not self.positions and self.options.end == "cancel":
                    self.click(AGENT_FORM, CANCEL, -1)  # the agent aborts the prompt
                    return False
                finished = not self.positions and self.options.end == "finish"
                self.machine.answer = "R" if finished else ""
            elif text == "IM":
                self.machine.start_registers = self.machine.start
            elif text == "QP":
                self.machine.captured = self.positions.pop(0)
            self.trace("complete %d" % command_id)
            self.agent.call("CommandComplete", command_id)
        except AutomationError as e:
            print("python-host: " + e.description, file=sys.stderr)
            self.finish(EXIT_LOST)
        return False

    # -- the agent's windows, through its UI-automation service -----------------------------

    def click(self, form_name, control_name, index):
        for form in self.windows.call("Windows").rows():
            if form[WINDOW_NAME] != form_name:
                continue
            for control in self.windows.call("Controls", form[WINDOW_HANDLE]).rows():
                if control[CONTROL_NAME] == control_name and control[CONTROL_INDEX] == index:
                    self.windows.call("Click", control[CONTROL_HANDLE])

    def window_shown(self, handle, name, caption):
        if name != MESSAGE_BOX:
            return False
        try:
            controls = self.windows.call("Controls", handle).rows()
            text = "".join(c[CONTROL_CAPTION] for c in controls if c[CONTROL_NAME] == MESSAGE_TEXT)
            self.trace("message-box %s|%s" % (caption, text))
            if self.options.answer_boxes:
                # Nobody else can answer it: press the box's default button.
                self.windows.call("PressKey", handle, "Enter")
        except AutomationError as e:
            print("python-host: the message box: " + e.description, file=sys.stderr)
        return False


def parse_options(argv):
    parser = argparse.ArgumentParser(description="Records a session with the Jantrel agent.")
    parser.add_argument("--command", default="RECORD",
                        help="the command word for Initialize; one with SEEK records seeks")
    parser.add_argument("--at", nargs=3, type=float, action="append", default=[],
                        metavar=("X", "Y", "Z"), help="a position to record (repeat it)")
    parser.add_argument("--start", nargs=3, type=float, default=[0.0, 0.0, 0.0],
                        metavar=("X", "Y", "Z"), help="the position that IM reports")
    parser.add_argument("--incremental", action="store_true",
                        help="click the Incremental picture button before the first point")
    parser.add_argument("--end", choices=["finish", "cancel", "fail"], default="finish",
                        help="after the positions: answer R, click Cancel, or fail the capture")
    parser.add_argument("--fail-text", default="The probe is not ready",
                        help="the description of the failed capture (--end fail)")
    parser.add_argument("--answer-boxes", action="store_true",
                        help="answer the agent's message boxes with Enter")
    parser.add_argument("--language", type=int, default=1033)
    parser.add_argument("--info", default="part.ini", help="the information file")
    parser.add_argument("--trace", action="store_true", help="one line per event on stderr")
    options = parser.parse_args(argv)
    options.info = os.path.abspath(options.info)
    return options


def main(argv):
    options = parse_options(argv)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    return Session(options).run()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
