"""Automation objects on D-Bus as the Jantrel agent speaks them (org.jantrel.Automation).

The values that cross, the calls to the agent's objects, and the objects that a host serves
to the agent. Every wait runs the GLib main loop, so that the agent's calls back to the host
are served while the host waits for an answer.
"""

import inspect

import dbus
import dbus.lowlevel
from gi.repository import GLib

AUTOMATION = "org.jantrel.Automation"
CLASS_OBJECT = "org.jantrel.ClassObject"
AUTOMATION_ERROR = "org.jantrel.Automation.Error"
BUSY_ERROR = "org.jantrel.ClassObject.Error.Busy"

# Invoke's kinds.
METHOD, GET, PUT = 1, 2, 4

# Empty, Null and Missing cross as these bytes.
EMPTY_BYTE, NULL_BYTE, MISSING_BYTE = 0, 1, 10

# Automation error numbers that this host raises.
CANNOT_CREATE = 429
MEMBER_NOT_SUPPORTED = 438
WRONG_ARGUMENT_COUNT = 450
SERVER_UNAVAILABLE = 462

# A call may wait long: a person may be answering a message box on the other side.
CALL_TIMEOUT_S = 3600.0

# Where this host's own objects live (any paths of the host's choosing will do).
OBJECTS_PATH = "/PythonHost/objects"

# Members that the object interface uses itself: never called as methods of their own name.
RESERVED = {"invoke", "release", "grant"}


class AutomationError(Exception):
    """An automation error: its number, source and description; name is the D-Bus error."""

    def __init__(self, number, source, description, name=AUTOMATION_ERROR):
        super().__init__(description)
        self.number, self.source, self.description, self.name = number, source, description, name


class Integer(int):
    """A 16-bit automation Integer (D-Bus n)."""


class Single(float):
    """An automation Single (D-Bus (d))."""


class Special:
    """Null and Missing; Python's None stands for Empty."""

    def __init__(self, name):
        self.name = name

    def __repr__(self):
        return self.name


NULL, MISSING = Special("Null"), Special("Missing")
NOTHING = Special("Nothing")  # the object reference that points nowhere


class Array:
    """An automation array: the bounds (lower, upper) of each dimension and the elements in
    storage order, the first index running fastest."""

    def __init__(self, bounds, elements):
        self.bounds, self.elements = [tuple(b) for b in bounds], list(elements)

    @staticmethod
    def of(values, lower=0):
        return Array([(lower, lower + len(values) - 1)], values)

    def at(self, *index):
        offset, stride = 0, 1
        for (lower, upper), i in zip(self.bounds, index):
            if not lower <= i <= upper:
                raise AutomationError(9, "PythonHost", "Subscript out of range")
            offset += (i - lower) * stride
            stride *= upper - lower + 1
        return self.elements[offset]

    def rows(self):
        """The rows of a two-dimensional array, each a list of its columns."""
        (rows_lower, rows_upper), (columns_lower, columns_upper) = self.bounds
        return [[self.at(r, c) for c in range(columns_lower, columns_upper + 1)]
                for r in range(rows_lower, rows_upper + 1)]


def encode(value, table):
    """A Python value as the D-Bus value inside the variant that carries it."""
    if value is None:
        return dbus.Byte(EMPTY_BYTE)
    if value is NULL or value is MISSING:
        return dbus.Byte(NULL_BYTE if value is NULL else MISSING_BYTE)
    if value is NOTHING:
        return dbus.Struct(("", dbus.ObjectPath("/")), signature="so")
    if isinstance(value, bool):
        return dbus.Boolean(value)
    if isinstance(value, Integer):
        return dbus.Int16(value)
    if isinstance(value, int):
        return dbus.Int32(value)
    if isinstance(value, Single):
        return dbus.Struct((dbus.Double(value),), signature="d")
    if isinstance(value, float):
        return dbus.Double(value)
    if isinstance(value, (str, bytes)):
        data = value if isinstance(value, bytes) else value.encode("utf-8", "surrogateescape")
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            text = None
        # A text that D-Bus cannot carry as s (a NUL, bytes that are not UTF-8) goes as ay.
        if text is None or "\0" in text:
            return dbus.ByteArray(data)
        return dbus.String(text)
    if isinstance(value, Array):
        bounds = dbus.Array([dbus.Struct(b, signature="ii") for b in value.bounds],
                            signature="(ii)")
        elements = dbus.Array([encode(e, table) for e in value.elements], signature="v")
        return dbus.Struct((bounds, elements), signature="a(ii)av")
    if isinstance(value, RemoteObject):
        return dbus.Struct((value.owner, dbus.ObjectPath(value.path)), signature="so")
    return dbus.Struct(table.export(value), signature="so")


def decode(value, table):
    """The Python value of a D-Bus value that came inside a variant."""
    if isinstance(value, dbus.Byte):
        return {EMPTY_BYTE: None, NULL_BYTE: NULL, MISSING_BYTE: MISSING}[int(value)]
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, dbus.Int16):
        return Integer(value)
    if isinstance(value, dbus.Int32):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    if isinstance(value, dbus.String):
        return str(value)
    if isinstance(value, (bytes, dbus.Array)):  # a String as ay
        return bytes(value).decode("utf-8", "surrogateescape")
    if isinstance(value, dbus.Struct) and len(value) == 1:
        return Single(value[0])
    if isinstance(value, dbus.Struct) and isinstance(value[1], dbus.ObjectPath):
        return table.import_object(str(value[0]), str(value[1]))
    if isinstance(value, dbus.Struct):
        return Array([(int(lo), int(hi)) for lo, hi in value[0]],
                     [decode(e, table) for e in value[1]])
    raise AutomationError(5, "PythonHost", "a value of an unknown form: %r" % (value,))


def encode_args(args, table):
    return dbus.Array([encode(a, table) for a in args], signature="v")


def error_of(reply):
    """The AutomationError that an error reply carries."""
    args = reply.get_args_list()
    name = reply.get_error_name()
    if name == AUTOMATION_ERROR and len(args) >= 3:
        return AutomationError(int(args[-2]), str(args[-1]), str(args[-3]))
    text = str(args[0]) if args else name
    return AutomationError(SERVER_UNAVAILABLE, name, text, name)


def wait_for_reply(connection, message, timeout_s=CALL_TIMEOUT_S):
    """Sends a call and runs the main loop until its reply comes; raises its error."""
    replies = []
    connection.send_message_with_reply(message, replies.append, timeout_s,
                                       require_main_loop=True)
    context = GLib.MainContext.default()
    while not replies:
        context.iteration(True)
    if isinstance(replies[0], dbus.lowlevel.ErrorMessage):
        raise error_of(replies[0])
    return replies[0]


def call(connection, destination, path, interface, method, signature="", *args):
    message = dbus.lowlevel.MethodCallMessage(destination, path, interface, method)
    if signature:
        message.append(*args, signature=signature)
    return wait_for_reply(connection, message)


class RemoteObject:
    """An object of the agent's process, reached over `connection` (the direct connection:
    no destination; or the bus: the owner's unique name)."""

    def __init__(self, table, connection, owner, path, direct=True):
        self.table, self.connection = table, connection
        self.owner, self.path = owner, path
        self.destination = None if direct else owner

    def invoke(self, member, kind, *args):
        # Methods go as D-Bus methods of their own name; properties through Invoke.
        own = kind == METHOD and member.isidentifier() and member.lower() not in RESERVED
        message = dbus.lowlevel.MethodCallMessage(self.destination, self.path, AUTOMATION,
                                                  member if own else "Invoke")
        if own:
            message.append(encode_args(args, self.table), signature="av")
        else:
            message.append(member, dbus.Byte(kind), encode_args(args, self.table),
                           signature="syav")
        reply = wait_for_reply(self.connection, message)
        result, _changed = reply.get_args_list(byte_arrays=True)
        return decode(result, self.table)

    def call(self, member, *args):
        return self.invoke(member, METHOD, *args)

    def get(self, member, *args):
        return self.invoke(member, GET, *args)

    def put(self, member, *args):
        return self.invoke(member, PUT, *args)

    def release(self):
        """Gives back the one reference that this proxy holds."""
        message = dbus.lowlevel.MethodCallMessage(self.destination, self.path, AUTOMATION,
                                                  "Release")
        message.append(dbus.UInt32(1), signature="u")
        message.set_no_reply(True)
        self.connection.send_message(message)


def invoke_local(obj, member, kind, args):
    """Calls a member of a host object: a method (or property get) is the Python method of
    that name, a property put the method put_<name>; names in any case."""
    wanted = ("put_" + member if kind == PUT else member).lower()
    names = {n.lower(): n for n in dir(type(obj)) if not n.startswith("_")}
    if wanted not in names:
        raise AutomationError(MEMBER_NOT_SUPPORTED, type(obj).__name__,
                              "Object doesn't support this property or method")
    function = getattr(obj, names[wanted])
    try:
        inspect.signature(function).bind(*args)
    except TypeError:
        raise AutomationError(WRONG_ARGUMENT_COUNT, type(obj).__name__,
                              "Wrong number of arguments or invalid property assignment")
    return function(*args)


class ObjectTable:
    """The host's objects that the agent may call, each at a path of its own, with the
    references that the agent holds (Release gives them back)."""

    def __init__(self, unique_name):
        self.unique_name = unique_name
        self.entries = {}  # path -> [object, references]
        self.path_of = {}  # id(object) -> path
        self.next_id = 1

    def export(self, obj):
        path = self.path_of.get(id(obj))
        if path is None:
            path = "%s/%d" % (OBJECTS_PATH, self.next_id)
            self.next_id += 1
            self.path_of[id(obj)] = path
            self.entries[path] = [obj, 0]
        self.entries[path][1] += 1
        return (self.unique_name, dbus.ObjectPath(path))

    def import_object(self, owner, path):
        if owner == "":
            return NOTHING
        if owner == self.unique_name:
            if path not in self.entries:
                raise AutomationError(-2147417848, "PythonHost", "The object is gone")
            return self.entries[path][0]
        return RemoteObject(self, self.connection, owner, path)

    def serve_on(self, connection):
        """Serves the objects to the calls that come on `connection`."""
        self.connection = connection
        connection.add_message_filter(self._filter)

    def _filter(self, connection, message):
        if not isinstance(message, dbus.lowlevel.MethodCallMessage):
            return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
        if message.get_interface() not in (None, AUTOMATION):
            return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
        if not (message.get_path() or "").startswith(OBJECTS_PATH + "/"):
            return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
        # Served from the main loop, not from inside the bus library: a member may call the
        # agent back and wait for its answer.
        GLib.idle_add(self._serve, connection, message)
        return dbus.lowlevel.HANDLER_RESULT_HANDLED

    def _serve(self, connection, message):
        reply = self._answer(message)
        if not message.get_no_reply():
            connection.send_message(reply)
        return False  # once

    def _answer(self, message):
        path, method = message.get_path(), message.get_member()
        entry = self.entries.get(path)
        if entry is None:
            return dbus.lowlevel.ErrorMessage(message, "org.freedesktop.DBus.Error.UnknownObject",
                                              "No object at " + path)
        expected = {"Invoke": "syav", "Release": "u", "Grant": "s"}.get(method, "av")
        if message.get_signature() != expected:
            return dbus.lowlevel.ErrorMessage(message, "org.freedesktop.DBus.Error.InvalidArgs",
                                              "%s takes (%s)" % (method, expected))
        args = message.get_args_list(byte_arrays=True)
        if method == "Release":
            entry[1] -= min(entry[1], int(args[0]))
            if entry[1] == 0:
                del self.entries[path]
                del self.path_of[id(entry[0])]
            return dbus.lowlevel.MethodReturnMessage(message)
        if method == "Grant":
            # The agent hands a host object to a third process. This host serves its objects
            # on the direct connection only, so nobody else could call them anyway.
            return dbus.lowlevel.MethodReturnMessage(message)
        if method == "Invoke":
            member, kind, arg_list = str(args[0]), int(args[1]), args[2]
        else:
            member, kind, arg_list = method, METHOD, args[0]
        try:
            values = [decode(a, self) for a in arg_list]
            result = invoke_local(entry[0], member, kind, values)
            reply = dbus.lowlevel.MethodReturnMessage(message)
            # No argument was changed: the caller's arguments stand (an empty list).
            reply.append(encode(result, self), dbus.Array([], signature="v"), signature="vav")
            return reply
        except AutomationError as e:
            reply = dbus.lowlevel.ErrorMessage(message, AUTOMATION_ERROR, e.description)
            reply.append(dbus.Int32(e.number), e.source, signature="is")
            return reply
