// Test entry: a Qt application on the offscreen platform, strict modal seam, then GoogleTest.
#include "RespondedorTeste.h"

#include <Aplicacao.h>
#include <Modal.h>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    plat::TAplicacao app(argc, argv);
    plat::DefinirModoEstrito([](const QString& classe) {
        ADD_FAILURE() << "unexpected modal dialog " << classe.toStdString();
    });
    testsupport::RespondedorTeste::instalarPadrao();
    return RUN_ALL_TESTS();
}
