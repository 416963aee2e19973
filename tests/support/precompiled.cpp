// The test support library's precompiled header is built with this unit.
