// The help paragraphs of the designer's engine rows: four per engine kind, in display order.
#include <array>

#include "Astrelle/space_designer_internal.h"

namespace {

using Paragraphs = std::array<const char*, 4>;

// The row handed out for a kind outside the table. It has the same type as the table's rows, so a
// caller can read entries 0 to 3 in every case without first asking whether the kind is known, and
// it never receives a null row. It is a constexpr object at namespace scope and so lives for the
// whole run, which is what lets engine_help return a pointer into it; a local array in the
// function would be gone by the time the caller read it. If the number of paragraphs in Paragraphs
// changes, this row must be given the same number, since an entry left out would be a null
// pointer.
constexpr Paragraphs no_help = {"", "", "", ""};

// Kinds 1..12 in order.
constexpr std::array<Paragraphs, 12> help = {{
    {{
        "This type of system is used to launch bottle rockets and other fireworks, as well as give the initial punch to the Space Shuttle, kicking the Space Shuttle through it's first few minutes of mad acceleration.",
        "Solid rockets give only a decent amount of kick for the WEIGHT of fuel (not a whole lot), but are nice because they take up very little space. Remember, there is an equal and opposite reaction to every force, and the equal and oppsoite reaction to shooting the fuel out the back of the rocket is to push the rocket up!",
        "This very COMPACT, SIMPLE PACKAGE results in very little atmospheric drag during launch and high reliability. Thus, the Space Shuttle uses SOLID ROCKETS for only the FIRST PART OF THE LAUNCH, since that is where atmospheric drag is high, and thus the small SIZE of the boosters is needed to minimize air drag.",
        "The boosters are tossed away after the first few minutes of flight since atmospheric drag is no consideration once the Shuttle has cleared most of the atmosphere. Of course, once you light solid rockets you cannot do anything to throttle or stop them until they burn out... don't change your mind once you light them.",
    }},
    {{
        "These engines burn a mixture of liquid Oxygen and Hydrogen, and are used for the Space Shuttle main engines. This is currently the best engine technology in giving lots of punch for minimum weight. There is an equal and opposite reaction to every force, and the equal and oppsoite reaction to shooting the fuel out the back of the rocket is to push the rocket up!",
        "This fuel really takes up a huge amount of space for the punch that it gives you, thus the huge fuel thank that the Space Shuttle must drag with it to orbit! Water weighs 1000 kg per cubic meter... liquid hydrogen weighs only 70! Only 7% of the density!",
        "Because this fuel takes up so much space (liquid Oxygen and liquid Hydrogen are really LIGHT!) you don't like to drag the fuel tank with you through the atmosphere.",
        "Once you get into space, though, the SIZE of the tank is not really a problem. You care only about the WEIGHT then, and this fuel is not too bad in that area given currently-demonstrated engine technology.",
    }},
    {{
        "This one is pretty simple. Run a nuclear reactor and pump liquid hydrogen into the core. It is safe to say the hydrogen will heat up and thus expand greatly. Remember, gases take up much less space when cooled to a liquid, and much more space when expanded to a gas. So the heating exands the hydrogren greatly.",
        "And the more a gas is heated, the more space it takes for a given pressure. This is the Ideal Gas Law. This hot, radioactive, wildly-expanded gas will shoot out a nozzle and push the ship.",
        "The problem is that all the materials we know of will melt at the temperature that a nuclear reactor can run, so we have to throttle the reaction back to keep from melting our engine! This limits thrust.",
        "Higher-temperature materials would let us heat the hydrogen up more and thus try to take up more space and thus shoot out of the back of the ship with more force and and thus get us more thrust.",
    }},
    {{
        "Nuclear fusion and fission work by splitting or combining atoms to form different atoms at a lower energy state.. we use the excess energy to heat stuff up... like steam to drive a turbine ad get power.",
        "The problem is that if you get too much nuclear fuel in one place without dampening this fusion or fission, the reaction accelerates out of control and the whole thing overtemps and melts your reactor: a meltdown. This amount of fuel is called the 'critical mass' of fuel.",
        "So do this: Store Uranium in plenty of water, dissolved so that you are not getting critical mass in the fuel tanks. Then, inject the uranium-enriched water into the reaction chamber to form a nuclear reaction that expands the water to steam and ejects it from the ship.",
        "The engine was proposed by an engineer whose calculations show that it will give plenty of thrust and efficiency: it might be a good way to get around the solar system with decent thrust sustained for a long time.",
    }},
    {{
        "This is like the solid thermal nuclear drive, but running at a wide-open temperature of the nuclear reactor. Remember how I said that would melt all our materials?",
        "Do this: To keep the engine from melting itself, the hot gas of the reaction is never allowed to touch the engine walls! So you never melt the engine, and the nuclear fuel is in a GAS form! Hot as you like!",
        "To accomplish this, rapidly circulate your hydrogen around the engine walls like a flushing toilet, with URANIUM IN A GASEOUS FORM IN THE VERY CENTER, heating the hydrogen to insane temperatures.",
        "Nuclear-reacting uranium in a gas form puts out a lot of heat, giving tremendous heat and thrust... but don't let the hot gas core get out of control or it will melt your engine. You need that hydrogen coolant to always be running.",
    }},
    {{
        "Set off a bunch of nuclear bombs behind your spaceship.",
        "Your spaceship has a big plate on a dampened spring that is pushed forwards by the force of the blast, thus propelling the ship. This plate is called the 'Pusher-Plate'.",
        "This is like the reciprocating engine of your car but with nuclear explosions. Nuclear bombs have limits on how small you can make them, so this drive system will push HARD whether you like it or not!",
        "Don't use near Earth please... radiation is not fun, and the Electro Magnetic Pulse will take out our computers. (Though, in theory, injecting small amounts of antimatter into small amounts of nuclear fuel could let you scale down the reaction and resultant damage).",
    }},
    {{
        "Use energy from the sun, a nuclear reactor, an astronaut pedaling really fast, or anything else you can think of to heat water up a LOT.",
        "Then spit the water (as steam) out the back!",
        "This works well if you have plenty of ENERGY coming in (the sun is near, you have a powerful nuclear reactor, or very many pedaling astronauts), but really do not want to carry around too much fuel, and you are content with somewhat low thrust.",
        "This is simply 'expand the hot gas' and 'equal-and-opposite reaction' rules to spit gas out the back of the ship.",
    }},
    {{
        "This engine is a lot like the resist-o-jet, but a bit more advanced.",
        "Rather than just heating up water and scooting it out the back of the ship, hydrazine or ammonia is squirted into an intense electrical arc (sort of like a short circuit) and heated to incredible temperatures and thusly ejected from the ship.",
        "Like the resist-o-jet, you get a lot less thrust than a liquid Oxygen/Hydrogen engine, but with a good nuclear reactor you can run a long time without going through too much fuel!",
        "Ammonia is reasonably dense (not as dense as water, much denser than liquid Hydrogen) and remember you want fuel that is really dense so it takes less space to store. Remember its weight will give you thrust as it is shot out the back, so you want your fuel really heavy and taking up little space.",
    }},
    {{
        "Run an electrical current through a thin metal plate. Now run a magnetic field across the plate at a right angle. Did it? Good. One side of this metal plate will have a very POSITIVE VOLTAGE, and the other side will have a very NEGATIVE VOLTAGE. This is the Hall Effect.",
        "Now, rip an electron off each atom of a gas, or add an electron to each atom of a gas. This is called IONIZATION because you are making a gas ION. The resulting gas ION has a really NEGATIVE charge if you ripped an electron loose from each atom, or a really POSITIVE charge if you added electrons.",
        "Now, you should remember that things with LIKE charges REPEL each other, and stuff with OPPOSITE charges attract. You see this with magnets. Now simply squirt your IONIZED (heavily charged) gas onto your plate that has a positive charge at one end and negative charge at the other end.",
        "When you do this, the charged gas will race away from the side of the plate that has the same charge as the gas, and towards the other side of the plate. Voila. Gas acceleration. Use XENON gas since it is really heavy and really easy to ionize. It will shoot out of the ship and give thrust with incredible efficiency.",
    }},
    {{
        "Rip an electron off each atom of a gas, or add an electron to each atom of a gas. This is called IONIZATION because you are making a gas ION. The resulting gas ION has a really NEGATIVE charge if you ripped an electron loose from each atom, or a really POSITIVE charge if you added electrons.",
        "Send this ionized gas through highly-charged grid and it will accelerate a lot. The problem is, it will eat away at the grid itself over time! This acceleration os from the Lorentz Force: the force on a particle is equal to the charge of the particle times the particle speed times the magnetic field strength that it is in.",
        "It is hard to get a lot of thrust since ionizing gas takes a ton of power. In practice, Ion engines have only put out a few newtons of thrust so far.",
        "Use a gas that is really heavy (to get a lot of kickback when you accelerate it, since that kickback is what pushes the ship forwards!) like Xenon gas, which is 8.3 times heavier than water if you can keep it stored as a liquid!",
    }},
    {{
        "Ok take some liquid metal and put a huge voltage on it (10,000 Volts) compared to some nearby electrode.",
        "This will ionize the liquid metal at which point it will be strongly repelled by the electrode and so out the back of the ship it goes at 100,000 meters/sec (about 220,000 miles per hour).",
        "This gives a lot of thrust but the ionization of shooting out the liquid metal with extra electrons will leave the ship with a huge positive charge... the ship will need to carry a supply of electrons to keep this reaction going!",
        "Use Indium as the liquid metal... you only have to heat it up to about 150 degrees C to melt it (a kitchen oven can do that!) and it is really heavy at 7310 kilograms per cubic meter. (Water is 1000 kilograms per cubic meter for comparison).",
    }},
    {{
        "Take some hydrogen (store it as a liquid where it is denser than as a gas but still takes up a huge amount of space) and apply radio waves to it to Ionize it (add or rip away electrons).",
        "This hydrogen is now highly charged (positive or negative voltage... like the wire in an electrical outlet) and is therefore guidable by magnetic fields. (by the Lorentz force: A charged particle in a magnetic field has force of charge times particle velocity times field strength).",
        "Thanks to the forces on the gas from the magnetic fields, the hydrogen will race in a given direction and then (thanks to inertia) overshoot their equilibrium, and come right back to where they started, like a weight on a spring. The rate at which this happens is the NATURAL FREQUENCY.",
        "Now, if you bombard this madly-oscillating hydrogen with radio waves of the same frequency, you can heat it up to 10 million degrees C. A magnetic nozzle con convert this oscillation into motion right out the back of the ship, and there is your thrust.",
    }},
}};

}  // namespace

// The result points at the first of four consecutive string pointers, and no length comes with it:
// a caller may index 0 to 3 and must stop there. It points into constant data of this unit, so
// nothing is to be freed, the pointer may be kept, and neither the strings nor the row can be
// changed through it. To add a kind, change three things together: the rows of the table, the 12
// in its type and the 12 in the range check. With too many rows the table does not compile, but
// with too few it does, and the rows left out hold null pointers.
const char* const* designer::engine_help(int kind) {
    // This check has to come before the lookup, because operator[] of std::array does not promise
    // to test its index. Kind 0 would give index -1, which turns into a huge unsigned number, and
    // kind 13 would give index 12, one past the last row. Both ends are tested because kind is a
    // signed int, so a negative value can arrive too. Kind 0 is an ordinary input here and not an
    // error: the Mass tab's sums treat an engine type of 0 as a slot to pass over, and such a slot
    // simply gets the fallback row.
    if (kind < 1 || kind > 12) return no_help.data();
    // Kinds count from 1 and rows from 0, hence the shift: kind 1 reads help[0], the solid rocket
    // text, and kind 12 reads help[11], the one about hydrogen heated by radio waves. The position
    // of a row is its only link to a kind, as nothing in the row names it. A row put in or moved
    // in the middle would therefore give the wrong text to the kinds after it, with no error to
    // show for it. New kinds belong at the end. data() yields the address of the row inside the
    // table, so no text is copied.
    return help[kind - 1].data();
}
