#pragma once
// The fake payment manager (tef_gp_falso, README.md in gp_falso/) as the TEF_DIAL manager of a
// program folder: it serves the exchange files the TEF component's default TEF_DIAL paths lead to
// there (unidades/C/TEF_DIAL/…), scripted by a scenario, and records the requests it took. For the
// test programs that define KESTRUNOVA_GP_FALSO. Stopped when it goes.
#include <CaminhosTeste.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

namespace testsupport {

class GerenciadorTEFDialFalso {
public:
    // The manager's folders made under the program folder.
    explicit GerenciadorTEFDialFalso(const QString& pastaPrograma) : m_pasta(pastaPrograma)
    {
        QDir().mkpath(local("unidades/C/TEF_DIAL/req"));
        QDir().mkpath(local("unidades/C/TEF_DIAL/resp"));
    }
    ~GerenciadorTEFDialFalso() { parar(); }
    GerenciadorTEFDialFalso(const GerenciadorTEFDialFalso&) = delete;
    GerenciadorTEFDialFalso& operator=(const GerenciadorTEFDialFalso&) = delete;

    // Starts it on this scenario and waits until it runs (a fatal failure of the test otherwise).
    void iniciar(const QString& cenario)
    {
        QFile f(local("cenario.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cenario.toUtf8());
        f.close();
        m_gp.start(CaminhoDefinido("KESTRUNOVA_GP_FALSO"),
                   {QStringLiteral("--req"), local("unidades/C/TEF_DIAL/req/intpos.001"), QStringLiteral("--sts"),
                    local("unidades/C/TEF_DIAL/resp/intpos.sts"), QStringLiteral("--resp"),
                    local("unidades/C/TEF_DIAL/resp/intpos.001"), QStringLiteral("--cenario"), local("cenario.txt"),
                    QStringLiteral("--registro"), local("registro.txt"), QStringLiteral("--pid"), local("gp.pid"),
                    QStringLiteral("--parar"), local("PARAR"), QStringLiteral("--ocioso"), QStringLiteral("30000")});
        ASSERT_TRUE(m_gp.waitForStarted());
        for (int i = 0; i < 20000 && !QFile::exists(local("gp.pid")); ++i)
            QThread::msleep(1);
        ASSERT_TRUE(QFile::exists(local("gp.pid")));
    }

    void parar()
    {
        QFile(local("PARAR")).open(QIODevice::WriteOnly);
        if (m_gp.state() != QProcess::NotRunning && !m_gp.waitForFinished(2000))
            m_gp.kill();
        m_gp.waitForFinished(1000);
    }

    // The requests it took, by their headers, without the activity checks (ATV).
    QStringList pedidos() const
    {
        QFile f(local("registro.txt"));
        QStringList r;
        if (!f.open(QIODevice::ReadOnly))
            return r;
        for (const QByteArray& q : f.readAll().split('\n'))
            if (q.startsWith("000-000 = ") && !q.startsWith("000-000 = ATV"))
                r << QString::fromLatin1(q.mid(10, 3));
        return r;
    }

private:
    QString local(const char* relativo) const { return QDir(m_pasta).filePath(QString::fromLatin1(relativo)); }

    QString m_pasta;
    QProcess m_gp;
};

}  // namespace testsupport
