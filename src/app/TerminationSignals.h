#pragma once

#include <functional>

class QObject;

// Turns SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C, the end of the session) into a call of
// onSignal on the event loop, so the program ends the ordinary way and saves everything.
// Once per process; the notifier lives as a child of owner.
void WatchTerminationSignals(QObject* owner, std::function<void()> onSignal);
