package io.kestova.interactions;

import io.kestova.frames.Frames;
import java.io.BufferedOutputStream;
import java.io.FileDescriptor;
import java.io.FileOutputStream;

/**
 * The interactions engine's helper: drives jdk.jshell for the workbench over
 * its standard input and output (see Frames). This class names nothing of
 * jdk.jshell, so that a Java without it can still say so.
 */
public final class Main {
    private Main() {}

    public static void main(String[] args) {
        // Standard output carries the frames alone: anything else a library
        // prints goes to standard error.
        Frames.Writer out = new Frames.Writer(new BufferedOutputStream(new FileOutputStream(FileDescriptor.out), 1 << 16));
        System.setOut(System.err);
        for (String module : new String[] {"jdk.jshell", "jdk.jdi", "jdk.compiler"}) {
            if (ModuleLayer.boot().findModule(module).isEmpty()) {
                out.send("fatal", "this Java has no " + module + " module (" + System.getProperty("java.home")
                        + "): a full JDK is needed");
                System.exit(2);
            }
        }
        new Helper(out).run();
    }
}
