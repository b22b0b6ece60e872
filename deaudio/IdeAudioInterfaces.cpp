/*
 * Maps a QObject component to its audio-chain interfaces through dynamic_cast. A component that
 * does not derive from IdeAudioInterfaces, or a null pointer, yields null. The subject and
 * observer lookups then return null as well, instead of calling a query.
 */
#include "deaudio/IdeAudioInterfaces.h"

#include <QObject>

IdeAudioInterfaces* AudioInterfacesOf(QObject* component)
{
    return dynamic_cast<IdeAudioInterfaces*>(component);
}

IdeAudioSubject* AudioSubjectOf(QObject* component)
{
    IdeAudioInterfaces* const interfaces = AudioInterfacesOf(component);
    return interfaces ? interfaces->QueryAudioSubject() : nullptr;
}

IdeAudioObserver* AudioObserverOf(QObject* component)
{
    IdeAudioInterfaces* const interfaces = AudioInterfacesOf(component);
    return interfaces ? interfaces->QueryAudioObserver() : nullptr;
}
