// The EAD cases of bench_ecf: the signature of a 50 MB PAF file (made here at run time in a
// temporary folder, never kept), as ratios of one run to `openssl dgst -md5 -sign` on the same file
// with the same 1024-bit key:
// - signing it with its EAD line (the file read once, the new content written beside it, synced and
//   renamed over it), against openssl's signature of the file (fails above 4 times);
// - verifying its EAD (fails above 2 times);
// - the process's peak memory while it signs and verifies: the file goes through blocks of
//   BufferSize, never whole (fails when the peak grows by more than 8 MiB).
// Five turns of the three, interleaved; the medians are compared. Prints the figures.
#include "bench_EAD.h"

#include <VOZaEAD.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr qint64 kTamanho = 50LL * 1024 * 1024;
constexpr int kVoltas = 5;

long picoKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Lines of a detail-tape mirror: fixed-width records with CR LF.
bool gerarArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bloco;
    for (int i = 0; bloco.size() < 1024 * 1024; ++i)
        bloco += QByteArray("E21BE010700000000012345") + QByteArray::number(100000 + i) + QByteArray(80, 'X') + "\r\n";
    bloco.truncate(1024 * 1024);
    for (qint64 escrito = 0; escrito < kTamanho; escrito += bloco.size())
        if (f.write(bloco) != bloco.size())
            return false;
    return true;
}

}  // namespace

bool MedirEAD()
{
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        std::printf("FAIL: no temporary folder.\n");
        return false;
    }
    const QString arquivo = pasta.filePath(QStringLiteral("mfd.txt"));
    const QString chave = pasta.filePath(QStringLiteral("chave.pem"));
    const QString assinatura = pasta.filePath(QStringLiteral("assinatura.bin"));

    TVOZaEAD ead;
    QByteArray publica;
    QByteArray privada;
    ead.GerarChaves(publica, privada);
    TVOZaEAD::GravarChaveArquivo(chave, privada);
    ead.OnGetChavePrivada = [&](QByteArray& c) { c = privada; };
    ead.OnGetChavePublica = [&](QByteArray& c) { c = publica; };
    qint64 blocos = 0;
    ead.OnProgress = [&](qint64, qint64) { ++blocos; };
    if (!gerarArquivo(arquivo)) {
        std::printf("FAIL: the 50 MB file could not be written.\n");
        return false;
    }

    std::vector<double> tOpenssl;
    std::vector<double> tAssinar;
    std::vector<double> tVerificar;
    const long picoAntes = picoKiB();
    QElapsedTimer t;
    for (int i = 0; i < kVoltas; ++i) {
        t.start();
        const int rc = QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-md5"),
                                                                     QStringLiteral("-sign"), chave, QStringLiteral("-out"),
                                                                     assinatura, arquivo});
        tOpenssl.push_back(double(t.nsecsElapsed()) / 1e6);
        if (rc != 0) {
            std::printf("FAIL: openssl dgst -md5 -sign ended with %d.\n", rc);
            return false;
        }
        try {
            blocos = 0;
            t.start();
            ead.AssinarArquivoComEAD(arquivo, true);
            tAssinar.push_back(double(t.nsecsElapsed()) / 1e6);
            t.start();
            ead.VerificarEADArquivo(arquivo);
            tVerificar.push_back(double(t.nsecsElapsed()) / 1e6);
        } catch (const std::exception& e) {
            std::printf("FAIL: %s\n", e.what());
            return false;
        }
    }
    const long crescimento = picoKiB() - picoAntes;

    const double openssl = mediana(tOpenssl);
    const double assinar = mediana(tAssinar);
    const double verificar = mediana(tVerificar);
    std::printf("\nthe EAD of a 50 MB file, median of %d turns, BufferSize %d\n", kVoltas, ead.BufferSize());
    std::printf("%-32s %10.1f ms\n", "openssl dgst -md5 -sign", openssl);
    std::printf("%-32s %10.1f ms   %.2fx openssl\n", "AssinarArquivoComEAD", assinar, assinar / openssl);
    std::printf("%-32s %10.1f ms   %.2fx openssl\n", "VerificarEADArquivo", verificar, verificar / openssl);
    std::printf("%-32s %10ld KiB  (%lld progress reports a pass)\n", "peak memory growth", crescimento,
                static_cast<long long>(blocos / 2));
    bool falhou = false;
    if (assinar / openssl > 4) {
        std::printf("FAIL: signing costs %.2fx openssl's signature, more than 4x.\n", assinar / openssl);
        falhou = true;
    }
    if (verificar / openssl > 2) {
        std::printf("FAIL: verifying costs %.2fx openssl's signature, more than 2x.\n", verificar / openssl);
        falhou = true;
    }
    if (crescimento > 8 * 1024) {
        std::printf("FAIL: the peak memory grew by %ld KiB, more than 8 MiB: the file is held whole.\n", crescimento);
        falhou = true;
    }
    return !falhou;
}
