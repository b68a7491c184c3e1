#pragma once
// A driver that keeps the time-out (seconds) each command was sent with, so a test reads the wait a
// command was given (a reading's minutes, a close's seconds) without waiting it.
#include <QByteArray>

#include <utility>
#include <vector>

namespace ecfteste {

template <class Driver>
class DriverComTempos : public Driver {
public:
    using Driver::Driver;
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override
    {
        tempos.emplace_back(cmd, this->TimeOut());
        return Driver::EnviaComando_ECF(cmd);
    }
    // The time-out of the last command sent as `cmd`; -1 when none was.
    int tempoDe(const QByteArray& cmd) const
    {
        for (auto it = tempos.rbegin(); it != tempos.rend(); ++it)
            if (it->first == cmd)
                return it->second;
        return -1;
    }
    // The time-out of the first command sent that began with `inicio`; -1 when none did.
    int tempoDoInicio(const QByteArray& inicio) const
    {
        for (const auto& t : tempos)
            if (t.first.startsWith(inicio))
                return t.second;
        return -1;
    }
    std::vector<std::pair<QByteArray, int>> tempos;
};

}  // namespace ecfteste
