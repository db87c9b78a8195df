// Which way a session is played: on doubles with the mirrored generator
// when that is provably what Python computes, else on Python objects; a
// native session that leaves the proven ground carries its exact state over.
#include "velmora/analysis/session.hpp"

#include "velmora/analysis/native_session.hpp"

namespace velmora::analysis {

namespace {

ObjectSession from_start(const SimulatorArgs& args) {
    return {py::reinterpret_borrow<py::object>(args.initial_balance), {py::int_(1), py::int_(1)}, 0};
}

// The Python objects of a native session in progress: the list holds
// fib[0..i] (at least two numbers), as the model's list does.
ObjectSession from_native(const SimulatorArgs& args, const SessionTables& t, const NativeSession& s) {
    ObjectSession session{py::object(), {}, static_cast<std::size_t>(s.position)};
    if (!s.spun) {
        session.balance = py::reinterpret_borrow<py::object>(args.initial_balance);
    } else if (t.balance_is_int) {
        session.balance = py::reinterpret_steal<py::object>(PyLong_FromDouble(s.balance));
    } else {
        session.balance = py::float_(s.balance);
    }
    if (!session.balance) throw py::error_already_set();
    const int length = s.position + 1 > 2 ? s.position + 1 : 2;
    for (int k = 0; k < length; ++k) {
        session.fibonacci.push_back(py::reinterpret_steal<py::object>(PyLong_FromUnsignedLongLong(fibonacci(k))));
        if (!session.fibonacci.back()) throw py::error_already_set();
    }
    return session;
}

SessionOutcome outcome(const SessionTables& t, double balance) {
    return balance >= t.target ? SessionOutcome::yes : SessionOutcome::no;
}

// Runs spins until the session ends or must go on with Python objects.
SpinStop run_native(SessionTables& t, NativeSession& session, SharedGenerator& generator) {
    for (;;) {
        SpinStop stop;
        if (generator.direct_left() > 0) {
            DirectDraws draws{generator};
            stop = run_spins(t, session, draws);
        } else {
            MirroredDraws draws{generator.mirror()};
            stop = run_spins(t, session, draws);
        }
        if (stop == SpinStop::leave_native && session.position == t.size && t.grow()) continue;
        if (stop != SpinStop::draws_stopped) return stop;
        if (PyErr_Occurred()) throw py::error_already_set();  // the state is written back on unwinding
    }
}

}  // namespace

SessionPlan::SessionPlan(const SimulatorArgs& args)
    : args_(args),
      tables_(SessionTables::make(args.base_unit.ptr(), args.initial_balance.ptr(), args.goal.ptr(),
                                  args.max_loss.ptr())) {}

SessionOutcome SessionPlan::play(SharedGenerator& generator) {
    if (!tables_) {
        generator.hand_back();
        return play_objects(args_, from_start(args_));
    }
    SessionTables& t = *tables_;
    NativeSession session{t.initial, 0, false};
    if (!(session.balance >= t.threshold[0] && session.balance < t.target)) return outcome(t, session.balance);
    if (t.zero_stake) return SessionOutcome::endless;
    if (!generator.usable()) {
        generator.hand_back();
        return play_objects(args_, from_start(args_));
    }
    if (run_native(t, session, generator) == SpinStop::finished) return outcome(t, session.balance);
    generator.hand_back();
    return play_objects(args_, from_native(args_, t, session));
}

}  // namespace velmora::analysis
