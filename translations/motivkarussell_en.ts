<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Carousel</name>
    <message>
        <source>Neues Wallpaper...</source>
        <translation>New wallpaper...</translation>
    </message>
    <message>
        <source>Keine Bilder gefunden in </source>
        <translation>No pictures found in </translation>
    </message>
    <message>
        <source>Zeit seit letztem Wechsel: %1, letzte Datei: %2</source>
        <translation>Time since the last change: %1, last file: %2</translation>
    </message>
    <message>
        <source>Der Wert &quot;%1&quot; für die Minuten in %2 ist keine Zahl. Der Wechsel alle xx Minuten bleibt aus, bis im Fenster eine Zahl eingetragen ist.</source>
        <translation>The value &quot;%1&quot; for the minutes in %2 is not a number. Changing every xx minutes stays off until a number is entered in the window.</translation>
    </message>
    <message>
        <source>Der Ordner %1 lässt sich nicht anlegen.</source>
        <translation>The folder %1 cannot be made.</translation>
    </message>
    <message>
        <source>%1 ließ sich nicht in den Papierkorb verschieben: %2</source>
        <translation>%1 could not be moved to the trash: %2</translation>
    </message>
</context>
<context>
    <name>Collation</name>
    <message>
        <source>Für die Sprache %1 gibt es keine Sortierordnung.</source>
        <translation>There is no collation for the language %1.</translation>
    </message>
    <message>
        <source>Die Sortierordnung lässt sich nicht kopieren.</source>
        <translation>The collation cannot be copied.</translation>
    </message>
</context>
<context>
    <name>Desktop</name>
    <message>
        <source>Die Datei &quot;%1&quot; konnte nicht angelegt werden.</source>
        <translation>The file &quot;%1&quot; could not be created.</translation>
    </message>
    <message>
        <source>Das Hintergrundbild konnte nicht gesetzt werden (%1): %2</source>
        <translation>The wallpaper could not be set (%1): %2</translation>
    </message>
    <message>
        <source>MOTIVKARUSSELL_DESKTOP=&quot;%1&quot; nennt keine bekannte Arbeitsoberfläche (x11, gnome, cinnamon, mate, kde, xfce, sway).</source>
        <translation>MOTIVKARUSSELL_DESKTOP=&quot;%1&quot; names no known desktop (x11, gnome, cinnamon, mate, kde, xfce, sway).</translation>
    </message>
    <message>
        <source>Keine unterstützte Arbeitsoberfläche gefunden: das Hintergrundbild kann nicht gesetzt werden (XDG_CURRENT_DESKTOP und DISPLAY sind leer oder unbekannt; MOTIVKARUSSELL_DESKTOP wählt eine Oberfläche aus).</source>
        <translation>No supported desktop found: the wallpaper cannot be set (XDG_CURRENT_DESKTOP and DISPLAY are empty or unknown; MOTIVKARUSSELL_DESKTOP chooses a desktop).</translation>
    </message>
    <message>
        <source>Unbekannte Arbeitsoberfläche &quot;%1&quot;.</source>
        <translation>Unknown desktop &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Das Hintergrundbild konnte nicht gesetzt werden: keine Verbindung zum D-Bus der Sitzung (%1).</source>
        <translation>The wallpaper could not be set: no connection to the session&apos;s D-Bus (%1).</translation>
    </message>
    <message>
        <source>Das Hintergrundbild konnte nicht gesetzt werden: XFCE kennt noch keinen Bildschirm (xfce4-desktop hat keine Einträge unter /backdrop).</source>
        <translation>The wallpaper could not be set: XFCE knows no screen yet (xfce4-desktop has no entries under /backdrop).</translation>
    </message>
    <message>
        <source>Das Hintergrundbild &quot;%1&quot; lässt sich nicht lesen.</source>
        <translation>The wallpaper &quot;%1&quot; cannot be read.</translation>
    </message>
    <message>
        <source>Das Hintergrundbild konnte nicht gesetzt werden: %1</source>
        <translation>The wallpaper could not be set: %1</translation>
    </message>
    <message>
        <source>die X-Anzeige hat eine nicht unterstützte Farbtiefe (%1 Bit).</source>
        <translation>the X display has an unsupported colour depth (%1 bits).</translation>
    </message>
    <message>
        <source>das Bild passt nicht zur X-Anzeige.</source>
        <translation>the picture does not suit the X display.</translation>
    </message>
    <message>
        <source>die X-Anzeige lässt sich nicht öffnen (DISPLAY).</source>
        <translation>the X display cannot be opened (DISPLAY).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; lässt sich nicht lesen.</source>
        <translation>&quot;%1&quot; cannot be read.</translation>
    </message>
    <message>
        <source>GIO fehlt die Funktion %1.</source>
        <translation>GIO lacks the function %1.</translation>
    </message>
    <message>
        <source>GIO lässt sich nicht laden: %1</source>
        <translation>GIO cannot be loaded: %1</translation>
    </message>
    <message>
        <source>das Schema „%1“ ist nicht installiert.</source>
        <translation>the schema &quot;%1&quot; is not installed.</translation>
    </message>
    <message>
        <source>GIO hat kein Speicher-Modul (dconf) und behielte die Werte nur im Speicher.</source>
        <translation>GIO has no storage module (dconf) and would keep the values in memory only.</translation>
    </message>
    <message>
        <source>das Schema „%1“ hat keinen Schlüssel „%2“.</source>
        <translation>the schema &quot;%1&quot; has no key &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>der Schlüssel „%1“ in „%2“ nimmt den Wert „%3“ nicht an.</source>
        <translation>the key &quot;%1&quot; in &quot;%2&quot; does not take the value &quot;%3&quot;.</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Hintergrundfarbe wählen</source>
        <translation>Choose the background colour</translation>
    </message>
    <message>
        <source>Verzeichnis mit den Bildern wählen</source>
        <translation>Choose the folder with the pictures</translation>
    </message>
</context>
<context>
    <name>Display</name>
    <message>
        <source>Die Anzeige &quot;%1&quot; (WAYLAND_DISPLAY) kann nicht geöffnet werden.</source>
        <translation>The display &quot;%1&quot; (WAYLAND_DISPLAY) cannot be opened.</translation>
    </message>
    <message>
        <source>Keine Anzeige: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt.</source>
        <translation>No display: neither DISPLAY nor WAYLAND_DISPLAY is set.</translation>
    </message>
    <message>
        <source>Die Anzeige &quot;%1&quot; (DISPLAY) kann nicht geöffnet werden.</source>
        <translation>The display &quot;%1&quot; (DISPLAY) cannot be opened.</translation>
    </message>
</context>
<context>
    <name>ErrorNotifications</name>
    <message>
        <source>%1
(und %2 weitere Fehler)</source>
        <translation>%1
(more errors held back: %2)</translation>
    </message>
</context>
<context>
    <name>Failure</name>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>FolderPathEdit</name>
    <message>
        <source>Verzeichnis auswählen</source>
        <translation>Choose folder</translation>
    </message>
</context>
<context>
    <name>Installer</name>
    <message>
        <source>Eine Verknüpfung im Autostartmenü wurde angelegt.
Der Motivkarussell startet automatisch beim nächsten Windows Start</source>
        <translation>An autostart entry was created.
Motivkarussell will start automatically the next time you log in.</translation>
    </message>
    <message>
        <source>Die Verknüpfung im Autostartmenü konnte nicht angelegt werden.</source>
        <translation>The autostart entry could not be created.</translation>
    </message>
</context>
<context>
    <name>InstanceChannel</name>
    <message>
        <source>Es gibt weder XDG_RUNTIME_DIR noch einen Benutzerordner</source>
        <translation>There is neither XDG_RUNTIME_DIR nor a home folder</translation>
    </message>
    <message>
        <source>Der Ordner %1 kann nicht angelegt werden (%2)</source>
        <translation>The folder %1 cannot be created (%2)</translation>
    </message>
    <message>
        <source>%1 ist kein Ordner, der allein dem Benutzer gehört und für andere verschlossen ist</source>
        <translation>%1 is not a folder that belongs to the user alone and is closed to others</translation>
    </message>
    <message>
        <source>%1; die Prüfung auf eine laufende Kopie ist nicht möglich.</source>
        <translation>%1; the check for a running copy is not possible.</translation>
    </message>
    <message>
        <source>Die Sperre der laufenden Kopie kann nicht angelegt werden: %1</source>
        <translation>The lock of the running copy cannot be created: %1</translation>
    </message>
</context>
<context>
    <name>ProgramCommand</name>
    <message>
        <source>das laufende Programm hat den Befehl nicht ausgeführt</source>
        <translation>the running program did not carry out the command</translation>
    </message>
    <message>
        <source>das Programm läuft nicht</source>
        <translation>the program is not running</translation>
    </message>
    <message>
        <source>das laufende Programm lässt diesen Start laufen, statt sich zu beenden</source>
        <translation>the running program let this start run instead of ending</translation>
    </message>
    <message>
        <source>das laufende Programm hat nicht rechtzeitig geantwortet</source>
        <translation>the running program did not answer in time</translation>
    </message>
    <message>
        <source>der Befehl ist im laufenden Programm gescheitert, das den Grund zeigt</source>
        <translation>the command failed in the running program, which shows why</translation>
    </message>
    <message>
        <source>das laufende Programm konnte seine Einstellungen nicht speichern und läuft weiter; es zeigt den Grund</source>
        <translation>the running program could not save its settings and runs on; it shows why</translation>
    </message>
    <message>
        <source>unbekannter Befehl: %1; die Befehle sind: %2</source>
        <translation>unknown command: %1; the commands are: %2</translation>
    </message>
    <message>
        <source>Aufruf: motivkarussell [-next | -previous | -pause | -resume | -show | -quit]
                       [-reg] [-auto]
Wechselt das Hintergrundbild des Desktops immer wieder mit Bildern aus einem
Verzeichnis.

  -next      das Hintergrundbild jetzt wechseln; startet das Programm, wenn es nicht
             läuft
  -previous  zum Bild zurückgehen, das vor dem jetzigen gezeigt wurde; startet das
             Programm, wenn es nicht läuft
  -pause     den Wechsel alle xx Minuten anhalten, bis -resume kommt oder das Programm
             endet; die Einstellungen bleiben
  -resume    den angehaltenen Wechsel fortsetzen: das nächste Bild nach einem vollen
             Abstand
  -show      das Einstellungsfenster zeigen; startet das Programm, wenn es nicht läuft
  -quit      das laufende Programm beenden, seine Einstellungen werden gespeichert
  -reg       als einziges Argument: das Programm in den Autostart der Sitzung eintragen
  -auto      was der Autostart-Eintrag übergibt: ohne Infobereich bleibt das
             Fenster verborgen
  --help     diesen Text ausgeben
  --version  die Version ausgeben

Befehle beginnen mit einem oder zwei Strichen; Groß- und Kleinschreibung ist gleich.
Argumente ohne Strich haben keine Bedeutung.
Ein Start, während das Programm läuft, gibt seinen Befehl an das laufende Programm
weiter und endet; ohne Befehl (und ohne -auto) zeigt das laufende Programm sein
Fenster.

Rückgabewerte:
  0  erledigt; mit -quit: das laufende Programm hat seine Einstellungen gespeichert
     und sich beendet
  1  das Programm konnte nicht auf eine laufende Kopie prüfen, oder es endete durch
     ein Signal oder am Ende der Sitzung, ohne alles zu speichern
  2  -quit: das Programm läuft nicht
  3  das laufende Programm hat nicht rechtzeitig geantwortet
  4  das laufende Programm hat den Befehl nicht ausgeführt (es beendet sich oder
     schließt bereits); mit -previous: es gibt kein früheres Bild mehr
  5  der Befehl ist im laufenden Programm gescheitert, das weiterläuft und den Grund
     zeigt; mit -quit: es konnte seine Einstellungen nicht speichern
  6  ein Argument beginnt mit &quot;-&quot; und ist keiner der Befehle oben (auch keine der
     Optionen von Qt wie -platform oder -style); nichts wurde gestartet
</source>
        <translation>Usage: motivkarussell [-next | -previous | -pause | -resume | -show | -quit]
                      [-reg] [-auto]
Keeps changing the desktop wallpaper from a folder of pictures.

  -next      change the wallpaper now; starts the program if it is not running
  -previous  go back to the picture shown before the current one; starts the
             program if it is not running
  -pause     hold the changes every few minutes until -resume or the end of the
             program; the settings stay as they are
  -resume    end the pause: the next picture comes one full interval later
  -show      show the settings window; starts the program if it is not running
  -quit      end the running program, saving its settings
  -reg       as the only argument: add the program to the session&apos;s autostart
  -auto      what the autostart entry passes: without a notification area the
             window stays hidden
  --help     print this text
  --version  print the version

Commands take one or two dashes and letters in any case. Arguments without a
dash have no meaning. A start while the program runs hands its command to the
running program and ends; without a command (and without -auto) the running
program shows its window.

Exit status:
  0  done; with -quit: the running program saved its settings and ended
  1  the program could not check for a running copy, or it ended on a signal
     or at the end of the session without saving everything
  2  -quit: the program is not running
  3  the running program did not answer in time
  4  the running program did not carry out the command (it is ending or
     closing already); with -previous: no earlier picture is left
  5  the command failed in the running program, which runs on and shows why;
     with -quit: it could not save its settings
  6  an argument starts with &quot;-&quot; and is none of the commands above (nor one of
     Qt&apos;s options such as -platform or -style); nothing was started
</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShellFolders</name>
    <message>
        <source>Der Ordner für temporäre Dateien &quot;%1&quot; ist nicht nutzbar.</source>
        <translation>The folder for temporary files &quot;%1&quot; cannot be used.</translation>
    </message>
</context>
<context>
    <name>StringList</name>
    <message>
        <source>Die Liste ist zu lang, um sie im Speicher zu halten.</source>
        <translation>The list is too long to be held in memory.</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden. %2</source>
        <translation>The file &quot;%1&quot; cannot be read. %2</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht geschrieben werden. %2</source>
        <translation>The file &quot;%1&quot; cannot be written. %2</translation>
    </message>
</context>
<context>
    <name>Thintergrundbildeinstellungen</name>
    <message>
        <source>Einstellungen Motivkarussell</source>
        <translation>Settings — Motivkarussell</translation>
    </message>
    <message>
        <source>Wallpaper manuell wechseln</source>
        <translation>Change wallpaper by hand</translation>
    </message>
    <message>
        <source>Beim Start wechseln</source>
        <translation>Change at start</translation>
    </message>
    <message>
        <source>Start wechseln, dann beenden</source>
        <translation>Change at start, then quit</translation>
    </message>
    <message>
        <source>Alle xx Minuten wechseln</source>
        <translation>Change every xx minutes</translation>
    </message>
    <message>
        <source>Optionen|Allgemeines Verhalten des Programmes.</source>
        <translation>Options|General behaviour of the program.</translation>
    </message>
    <message>
        <source>Linksbündig</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Rechtsbündig</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Zentriert</source>
        <translation>Centred</translation>
    </message>
    <message>
        <source>Kacheln</source>
        <translation>Tiled</translation>
    </message>
    <message>
        <source>Anordnung|Ausrichtung des Bildes am Fenster wenn es nicht Fenstergröße hat</source>
        <translation>Alignment|Where the picture stands on the screen when it does not fill it</translation>
    </message>
    <message>
        <source>Nicht gestreckt</source>
        <translation>Not stretched</translation>
    </message>
    <message>
        <source>Seitenverhältnis bewahren</source>
        <translation>Keep aspect ratio</translation>
    </message>
    <message>
        <source>Desktop ausfüllen</source>
        <translation>Fill the desktop</translation>
    </message>
    <message>
        <source>Strecken|Verhalten wenn das Bild kleiner oder größer als der Desktop ist</source>
        <translation>Stretch|What happens when the picture is smaller or larger than the desktop</translation>
    </message>
    <message>
        <source>Verzeichnisliste|Verzichtet auf das Scannen des Verzeichnis bei jedem Start. Bei einem Rescan wird eine Bilderliste angelegt die fortan immer genutzt wird.</source>
        <translation>Folder list|Does not scan the folder at every start. A rescan makes a list of the pictures, which is used from then on.</translation>
    </message>
    <message>
        <source>Verzeichnis in dem die Bilder abgelegt sind</source>
        <translation>The folder that holds the pictures</translation>
    </message>
    <message>
        <source>Filter|Filteer um Bilder zu suchen. Legt Dateitypen fest.</source>
        <translation>Filter|Filter to find pictures. Sets the file types.</translation>
    </message>
    <message>
        <source>Wechselzeit|Wechsel alle nn Minuten. Nur relevant wenn bei Optionen  &quot;Alle xxx Minuten wechseln&quot; angegeben ist</source>
        <translation>Change interval|Changes every nn minutes. Only used when &quot;Change every xx minutes&quot; is chosen under Options</translation>
    </message>
    <message>
        <source>Quiet Mode| Gibt beim Bilderwechsel keine Infos in der Taskleiste aus</source>
        <translation>Quiet mode|Shows no notice in the task bar when the picture changes</translation>
    </message>
    <message>
        <source>Sequentiell|Wenn aktiviert, dann wrrden die Bilder sequentiell angezeigt anstatt zufällig</source>
        <translation>In sequence|When checked, the pictures are shown one after another instead of at random</translation>
    </message>
    <message>
        <source>Liste sortieren|Wichtig für sequentielle Anzeige, sortiert Dateiname, sonst Reihenfolge im Verzeichnis (nach Erstellung / Änderung)</source>
        <translation>Sort list|Matters when shown in sequence: sorts by file name, else the order in the folder (by creation / change)</translation>
    </message>
    <message>
        <source>&amp;Beenden</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Beenden|Beendet das Programm</source>
        <translation>Quit|Ends the program</translation>
    </message>
    <message>
        <source>&amp;Info</source>
        <translation>&amp;Info</translation>
    </message>
    <message>
        <source>Info|Information über das Programm, neue Version holen, Mail an Autor schreiben</source>
        <translation>Info|About the program, get a new version, write to the author</translation>
    </message>
    <message>
        <source>Test|Wechselt das Hintergrundbild bei den vorligenden Einstellungen</source>
        <translation>Test|Changes the wallpaper with the settings shown</translation>
    </message>
    <message>
        <source>Hilfe|Öffnet Hilfedatei im Webbrowser</source>
        <translation>Help|Opens the help in the web browser</translation>
    </message>
    <message>
        <source>&amp;Rescan</source>
        <translation>&amp;Rescan</translation>
    </message>
    <message>
        <source>Recan|Liest das Verzeichnis mit den Bildern neu ein</source>
        <translation>Rescan|Reads the folder with the pictures again</translation>
    </message>
    <message>
        <source>Autostart|Legt eine Verknüpfung im Autostartmenü an</source>
        <translation>Autostart|Starts the program when you log in</translation>
    </message>
    <message>
        <source>Hintergrundfarbe|Ändert die Hintergrundfarbe. Sie ist bei nicht ausgefüllten Bildern am Rande sichtbar</source>
        <translation>Background colour|Changes the background colour, which shows around pictures that do not fill the screen</translation>
    </message>
    <message>
        <source>Hintergrundfarbe %1</source>
        <translation>Background colour %1</translation>
    </message>
    <message>
        <source>O&amp;ptionen</source>
        <translation>O&amp;ptions</translation>
    </message>
    <message>
        <source>A&amp;nordnung</source>
        <translation>Ali&amp;gnment</translation>
    </message>
    <message>
        <source>&amp;Strecken</source>
        <translation>&amp;Stretch</translation>
    </message>
    <message>
        <source>&amp;Verzeichnisliste nutzen</source>
        <translation>&amp;Use folder list</translation>
    </message>
    <message>
        <source>&amp;Quet Mode</source>
        <translation>Quiet &amp;mode</translation>
    </message>
    <message>
        <source>Seq&amp;uentiell</source>
        <translation>In s&amp;equence</translation>
    </message>
    <message>
        <source>&amp;Liste sortieren</source>
        <translation>Sort &amp;list</translation>
    </message>
    <message>
        <source>&amp;Jeder Bildschirm ein eigenes Bild</source>
        <translation>A picture of its own on each mo&amp;nitor</translation>
    </message>
    <message>
        <source>Hintergrund&amp;wechsel (min)</source>
        <translation>&amp;Change every (min)</translation>
    </message>
    <message>
        <source>Bil&amp;der sind in diesem Verzeichnis:</source>
        <translation>Pictures are in this fol&amp;der:</translation>
    </message>
    <message>
        <source>&amp;Filtertext (mehrere Einträge mit &quot;;&quot; trennen).</source>
        <translation>&amp;Filter (separate several entries with &quot;;&quot;).</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Hilfe</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Autostart</source>
        <translation>&amp;Autostart</translation>
    </message>
    <message>
        <source>Ok|Schließt das Menü, das Programm ist weiterhin im Tray aktiv und kann dort aktiviet werden. Das Schließen des Fensters (x in der Titelleiste) beendet dagegen das Programm.</source>
        <translation>OK|Closes this window; the program keeps running in the notification area and can be opened from there. Closing the window (the x in its title bar) ends the program instead.</translation>
    </message>
</context>
<context>
    <name>TrayProgram</name>
    <message>
        <source>&amp;Menü zeigen</source>
        <translation>&amp;Show settings</translation>
    </message>
    <message>
        <source>&amp;Info über das letzte Bild</source>
        <translation>Info about the &amp;last picture</translation>
    </message>
    <message>
        <source>&amp;Dateiname des letzten Bildes in die Zwischenablage</source>
        <translation>&amp;Copy the last picture&apos;s file name</translation>
    </message>
    <message>
        <source>&amp;Test / Bild wechseln</source>
        <translation>&amp;Test / change picture</translation>
    </message>
    <message>
        <source>&amp;Rscan Bildervzeichnis</source>
        <translation>&amp;Rescan picture folder</translation>
    </message>
    <message>
        <source>&amp;Hintergrundfarbe setzen</source>
        <translation>Set &amp;background colour</translation>
    </message>
    <message>
        <source>&amp;Verknüpfung Ins Autostartmenü </source>
        <translation>Add to &amp;autostart</translation>
    </message>
    <message>
        <source>&amp;Hilfe</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Info</source>
        <translation>&amp;Info</translation>
    </message>
    <message>
        <source>&amp;Beenden</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Letztes Wallpaper: </source>
        <translation>Last wallpaper: </translation>
    </message>
    <message>
        <source>%1 sucht Bilder …</source>
        <translation>%1 is looking for pictures …</translation>
    </message>
    <message>
        <source>&amp;Zurück zum vorigen Bild</source>
        <translation>Back to the &amp;previous picture</translation>
    </message>
    <message>
        <source>&amp;Wechsel anhalten</source>
        <translation>Pa&amp;use changes</translation>
    </message>
    <message>
        <source>Bild im &amp;Ordner zeigen</source>
        <translation>Show picture in &amp;folder</translation>
    </message>
    <message>
        <source>Bild in den &amp;Papierkorb</source>
        <translation>&amp;Move picture to the trash</translation>
    </message>
    <message>
        <source>%1 – Wechsel angehalten</source>
        <translation>%1 – changes paused</translation>
    </message>
    <message>
        <source>Kein Dateimanager öffnet den Ordner %1.</source>
        <translation>No file manager opens the folder %1.</translation>
    </message>
    <message>
        <source>Das Bild &quot;%1&quot; in den Papierkorb verschieben?</source>
        <translation>Move the picture &quot;%1&quot; to the trash?</translation>
    </message>
</context>
<context>
    <name>Wallpaper</name>
    <message>
        <source>Das Bild &quot;%1&quot; ist mit %2 × %3 Pixeln zu groß (höchstens %4 MiB).</source>
        <translation>The picture &quot;%1&quot; is too large at %2 × %3 pixels (at most %4 MiB).</translation>
    </message>
    <message>
        <source>Die Bilddatei &quot;%1&quot; konnte nicht gelesen werden: %2</source>
        <translation>The picture file &quot;%1&quot; could not be read: %2</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; ist kein lesbares Bild: nur Dateien mit den Endungen .jpeg, .jpg, .jpe, .png, .gif, .bmp, .webp, .tif und .tiff werden gelesen.</source>
        <translation>The file &quot;%1&quot; is not a readable picture: only files ending in .jpeg, .jpg, .jpe, .png, .gif, .bmp, .webp, .tif and .tiff are read.</translation>
    </message>
    <message>
        <source>Für das Hintergrundbild reicht der Speicher nicht.</source>
        <translation>There is not enough memory for the wallpaper.</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; konnte nicht geschrieben werden: %2</source>
        <translation>The file &quot;%1&quot; could not be written: %2</translation>
    </message>
    <message>
        <source>Die Größe des Bildschirms ist unbekannt: es ist kein Bildschirm angeschlossen.</source>
        <translation>The size of the screen is unknown: no screen is connected.</translation>
    </message>
    <message>
        <source>Das Bild &quot;%1&quot; ist für den Bildschirm zu schmal oder zu niedrig.</source>
        <translation>The picture &quot;%1&quot; is too narrow or too low for the screen.</translation>
    </message>
    <message>
        <source>die Datei endet vor dem Ende des Bildes.</source>
        <translation>the file ends before the end of the picture.</translation>
    </message>
    <message>
        <source>Die Bilddatei &quot;%1&quot; konnte nicht geöffnet werden.</source>
        <translation>The picture file &quot;%1&quot; could not be opened.</translation>
    </message>
    <message>
        <source>der Inhalt ist beschädigt oder kein %1-Bild.</source>
        <translation>its content is damaged or not a %1 picture.</translation>
    </message>
    <message>
        <source>das Entpacken des Bildes bräuchte mehr als %1 MiB Speicher.</source>
        <translation>unpacking the picture would take more than %1 MiB of memory.</translation>
    </message>
</context>
</TS>
