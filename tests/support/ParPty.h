#pragma once
// A pseudo-terminal pair: the code under test opens the far end (`caminho`) as its serial port; the
// test writes as the device.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

struct ParPty {
    int mestre = -1, escravo = -1;
    QString caminho;
    ParPty()
    {
        termios t{};
        ::cfmakeraw(&t);
        char nome[256] = {};
        if (::openpty(&mestre, &escravo, nome, &t, nullptr) != 0)
            throw std::runtime_error("openpty");
        caminho = QString::fromLocal8Bit(nome);
    }
    ~ParPty()
    {
        ::close(escravo);
        ::close(mestre);
    }
    ParPty(const ParPty&) = delete;
    ParPty& operator=(const ParPty&) = delete;
    void enviar(const QByteArray& b) { EXPECT_EQ(::write(mestre, b.constData(), size_t(b.size())), b.size()); }
};

}  // namespace testsupport
