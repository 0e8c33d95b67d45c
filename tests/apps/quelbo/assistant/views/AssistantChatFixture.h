/*
 * Builds chat models whose providers answer from a script that the test holds. Creating a model
 * asks the script for a model list, send() hands back the stream of the new request, and the test
 * then feeds, ends or fails that stream and waits until the model is idle. Project files, defaults
 * and the script belong to the fixture, so models created one after another in a test share them.
 */
#pragma once

#include "ScriptedAssistantProvider.h"

#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"

#include "support/LogCapture.h" // prints QString values in failures
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

// A window's assistant over scripted providers: a project folder in a
// temporary home, user defaults of its own, and a selected file and editor
// text that each test sets.
class AssistantChatTest : public TempHomeTest {
protected:
    using Role = QuelboAssistantMessage::Role;
    using Message = QuelboAssistantMessage;

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(projectPath)); }

    std::unique_ptr<QuelboAssistantChatModel> makeModel()
    {
        QuelboAssistantChatModel::Window window;
        window.projectURL = QUrl::fromLocalFile(projectPath);
        // Read when the model asks, not when it is created, so a test may change the selection or
        // the editor text later on.
        window.selectedFileURL = [this] { return selectedFile; };
        window.editorText = [this] {
            auto text = QuelboFuture::promised<std::optional<QString>>();
            // The promise is fulfilled before its future is returned, so the editor's answer is
            // already there when the model looks.
            text.fulfil(editorText);
            return text.future;
        };
        QuelboAssistantChatModel::Services services;
        services.defaults = &defaults;
        // The shared pointer is copied into the factory and passed to each provider it makes, so
        // all of them report to the one script.
        services.makeProvider = [script = script](QuelboAssistantProviderID id) {
            return std::make_unique<ScriptedAssistantProvider>(id, script);
        };
        return std::make_unique<QuelboAssistantChatModel>(std::move(window), std::move(services));
    }

    // A model whose provider lists `models` and has chosen the first.
    std::unique_ptr<QuelboAssistantChatModel> readyModel(const QStringList &models = {QStringLiteral("llama3")})
    {
        // Must be set before the model exists, because creation already starts the first refresh.
        script->answerModelsWith = models;
        auto model = makeModel();
        settle();
        EXPECT_FALSE(model->isLoading());
        return model;
    }

    // Lets queued continuations run.
    static void settle() { QTest::qWait(20); }

    // Sends `text` and waits until the provider has the request.
    AssistantProviderScript::Stream send(QuelboAssistantChatModel &model, const QString &text)
    {
        // Counting first keeps the stream of an earlier request from being taken for the new one.
        const qsizetype before = script->streams.size();
        model.setPrompt(text);
        model.send();
        EXPECT_TRUE(QTest::qWaitFor([&] { return script->streams.size() > before; }, 10000)) << "no request reached the provider";
        // A failed EXPECT does not leave the function, so an empty stream is returned where last()
        // on an empty list would be invalid.
        return script->streams.size() > before ? script->streams.last() : AssistantProviderScript::Stream{};
    }
    static void waitUntilIdle(const QuelboAssistantChatModel &model)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isGenerating(); }, 10000)) << "the request did not end";
    }

    QString file(const QString &relative) const { return projectPath + u'/' + relative; }
    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(file(relative)); }
    void write(const QString &relative, const QByteArray &bytes) const { writeFile(file(relative), bytes); }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        // Creates missing parent folders, so a path such as "lib/tax.py" can be written directly.
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QByteArray read(const QString &relative) const
    {
        QFile in(file(relative));
        // A file that cannot be opened reads as empty bytes, the same as an empty file.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    const QString projectPath = home.path() + QStringLiteral("/shop");
    QuelboSettingsStore defaults{home.path() + QStringLiteral("/defaults.json")};
    std::shared_ptr<AssistantProviderScript> script = std::make_shared<AssistantProviderScript>();
    std::optional<QUrl> selectedFile;
    std::optional<QString> editorText;
};
